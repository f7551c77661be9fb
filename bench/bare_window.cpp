// The baseline of the window benchmarks: a bare Qt window that paints one text, of the
// size the program's window opens with (bare_window [WIDTH HEIGHT], 512 x 384).
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {
class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("00:00:00"));
    }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(argc > 2 ? std::atoi(argv[1]) : 512, argc > 2 ? std::atoi(argv[2]) : 384);
    window.show();
    return app.exec();
}
