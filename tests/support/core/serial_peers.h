#pragma once

// The far end of a serial line for tests: a socat pseudo-terminal pair and
// an indicator writing frames into it.

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTest>

#include <memory>

// One socat pair: `a` is the peer's end, `b` the station's.
class PtyPair
{
public:
    PtyPair(QString a, QString b) : a_(std::move(a)), b_(std::move(b)) {}
    ~PtyPair() { stop(); }

    bool start()
    {
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_->start(QStringLiteral("socat"), {QStringLiteral("-d"), QStringLiteral("-d"),
                                                  QStringLiteral("pty,raw,echo=0,link=") + a_,
                                                  QStringLiteral("pty,raw,echo=0,link=") + b_});
        if (!process_->waitForStarted(5000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!(QFileInfo::exists(a_) && QFileInfo::exists(b_))) {
            if (waited.elapsed() > 5000)
                return false;
            QTest::qWait(10);
        }
        return true;
    }

    // Like pulling the adapter: both ends vanish.
    void stop()
    {
        if (!process_)
            return;
        process_->terminate();
        process_->waitForFinished(5000);
        process_.reset();
    }

    const QString &a() const { return a_; }
    const QString &b() const { return b_; }

private:
    QString a_, b_;
    std::unique_ptr<QProcess> process_;
};

// Writes numbered frames into its end of the line, as an indicator does.
class IndicatorSimulator
{
public:
    bool open(const QString &device, int rate)
    {
        port_.setPortName(device);
        if (!port_.open(QIODevice::ReadWrite))
            return false;
        port_.setBaudRate(rate);
        return true;
    }
    void close() { port_.close(); }

    // Bytes as they are, for damaged and broken-off frames.
    void send_raw(const QByteArray &bytes)
    {
        port_.write(bytes);
        port_.flush();
        sent_ += bytes;
    }

    QByteArray send(int kg)
    {
        const QByteArray frame = QStringLiteral("\x02%1 kg\r\n").arg(kg, 6).toLatin1();
        port_.write(frame);
        port_.flush();
        sent_ += frame;
        return frame;
    }
    const QByteArray &sent() const { return sent_; }

private:
    QSerialPort port_;
    QByteArray sent_;
};
