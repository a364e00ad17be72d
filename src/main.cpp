#include "shell/Application.h"
#include "shell/MainForm.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ConfigureApplication(app);
    TForm1 window(TForm1::TOptions{});
    window.show();
    return app.exec();
}
