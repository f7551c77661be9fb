// The baseline of the window benchmarks: a bare Qt window that paints one text.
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
    window.resize(300, 200);
    window.show();
    return app.exec();
}
