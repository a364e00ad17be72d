#include "link/SerialPort.h"

#include "support/PtyPeer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Whether the device is in exclusive mode (1) or not (0), asked through a descriptor of its own,
// which only root gets while it is; -1 when that cannot be told.
int ExclusiveMode(const QString& device) {
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY ? 1 : -1;
    int exclusive = -1;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) != 0)
        exclusive = -1;
    ::close(fd);
    return exclusive;
}

// The text of the SerialError that Open throws; empty when it opened.
std::string OpenError(SerialPort& port, const QString& device) {
    try {
        port.Open(device);
    } catch (const SerialError& error) {
        return error.what();
    }
    return {};
}

} // namespace

TEST(SerialPortOpen, DeviceHeldByAnotherPortIsInUseUntilItIsClosed) {
    PtyPeer peer;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("port-link");
    ASSERT_TRUE(QFile::link(peer.SlavePath(), link));

    // The second program may name the device itself or a link to it, as the simulator offers.
    for (const QString& secondName : {peer.SlavePath(), link}) {
        SCOPED_TRACE(secondName.toStdString());
        SerialPort first;
        first.Open(peer.SlavePath());
        ASSERT_TRUE(first.IsOpen());
        EXPECT_EQ(ExclusiveMode(peer.SlavePath()), 1);

        SerialPort second;
        const std::string error = OpenError(second, secondName);
        EXPECT_NE(error.find(secondName.toStdString()), std::string::npos) << error;
        EXPECT_NE(error.find("in use"), std::string::npos) << error;
        EXPECT_FALSE(second.IsOpen());

        // The refused open left the holder's port alone: still exclusive, still working.
        EXPECT_EQ(ExclusiveMode(peer.SlavePath()), 1);
        first.Write("+v\r");
        EXPECT_EQ(peer.ReadUntil("\r", 1000), "+v\r");
        peer.Write("OK\r");
        ASSERT_TRUE(first.WaitForInput(1000));
        EXPECT_EQ(first.ReadAvailable(), "OK\r");

        first.Close();
        // Programs that take no lock may open the device again, too.
        EXPECT_EQ(ExclusiveMode(peer.SlavePath()), 0);
        EXPECT_EQ(OpenError(second, secondName), "");
        EXPECT_TRUE(second.IsOpen());
        second.Close();
    }
}

TEST(SerialPortOpen, DestroyedPortLetsTheDeviceGo) {
    PtyPeer peer;
    {
        SerialPort first;
        first.Open(peer.SlavePath());
        EXPECT_EQ(ExclusiveMode(peer.SlavePath()), 1);
    }
    EXPECT_EQ(ExclusiveMode(peer.SlavePath()), 0);
    SerialPort again;
    EXPECT_EQ(OpenError(again, peer.SlavePath()), "");
}
