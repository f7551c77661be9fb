// The baseline of the window benchmarks: a bare Qt window that paints one text, of the
// size the program's window opens with: half the primary screen's work area, as the
// desktop places a window that leaves its size to it (bare_window [WIDTH HEIGHT]).
#include <QApplication>
#include <QPainter>
#include <QScreen>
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
    const QSize half = QGuiApplication::primaryScreen()->availableGeometry().size() / 2;
    window.resize(argc > 2 ? std::atoi(argv[1]) : half.width(), argc > 2 ? std::atoi(argv[2]) : half.height());
    window.show();
    return app.exec();
}
