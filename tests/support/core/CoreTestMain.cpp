#include <QCoreApplication>

#include <gtest/gtest.h>

// The GoogleTest main of programs that run as the command line does: a core application, so that
// any widget the code under test made would fail.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
