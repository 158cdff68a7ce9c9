// A stand-in for the simulator in the global-key test: a window that takes
// the keyboard focus, prints its window id, and prints every key it gets.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <cstdio>

namespace {
class Holder : public QWidget
{
protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        std::printf("key %d\n", event->key());
        std::fflush(stdout);
    }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Holder holder;
    holder.setWindowTitle(QStringLiteral("Simulator"));
    holder.resize(300, 200);
    holder.show();
    holder.activateWindow();
    std::printf("ready %llu\n", static_cast<unsigned long long>(holder.winId()));
    std::fflush(stdout);
    return app.exec();
}
