// The real kelvarnost executable, copied into a fresh directory (which becomes its application
// directory), with a runtime directory of its own for the single-instance lock.
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) return false;
        QThread::msleep(20);
    }
    return true;
}

}  // namespace

class InstanceTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void secondCopyEndsAtOnceAndTouchesNothing();
    void copyAfterAKilledFirstRuns();

  private:
    std::unique_ptr<QProcess> Start();
    QString SettingsPath() const { return dir_->filePath("Kelvarnost.ini"); }
    QString ReportPath() const { return dir_->filePath("Kelvarnost.log"); }
    QString LockPath() const { return dir_->filePath("run/Kelvarnost QORDA 2005.lock"); }
    // The first copy is up once it has written its settings and holds the lock.
    void StartFirst();
    void AgeSettingsFile();

    std::unique_ptr<QTemporaryDir> dir_;
    QString binary_;
    std::unique_ptr<QProcess> first_;
};

void InstanceTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    binary_ = dir_->filePath("kelvarnost");
    QVERIFY(QFile::copy(QStringLiteral(KELVARNOST_BINARY), binary_));
    QVERIFY(QDir(dir_->path()).mkdir("run"));
    QVERIFY(QFile::setPermissions(dir_->filePath("run"), QFileDevice::ReadOwner |
                                                             QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner));
}

void InstanceTest::cleanup() {
    if (first_) {
        first_->kill();
        first_->waitForFinished();
        first_.reset();
    }
    dir_.reset();
}

std::unique_ptr<QProcess> InstanceTest::Start() {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", dir_->filePath("run"));
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(dir_->path());
    process->start(binary_, {});
    return process;
}

void InstanceTest::StartFirst() {
    first_ = Start();
    QVERIFY(first_->waitForStarted());
    QVERIFY(WaitFor(
        [&] { return QFileInfo(SettingsPath()).size() > 0 && QFileInfo(LockPath()).size() > 0; },
        20000));
    // Up, and done writing: the settings and the report unchanged for a while, so that a late
    // write of the first copy is not taken for one of the second.
    const auto state = [&] {
        QString out;
        for (const QString& path : {SettingsPath(), ReportPath()}) {
            const QFileInfo info(path);
            out += QString::number(info.size()) + ":" +
                   QString::number(info.lastModified().toMSecsSinceEpoch()) + ";";
        }
        return out;
    };
    QString last = state();
    QVERIFY(WaitFor(
        [&] {
            QThread::msleep(300);
            const QString now = state();
            const bool still = now == last;
            last = now;
            return still;
        },
        20000));
    QCOMPARE(first_->state(), QProcess::Running);
}

void InstanceTest::AgeSettingsFile() {
    // An old time stamp makes any rewrite visible, whatever the file system's resolution.
    QFile f(SettingsPath());
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)),
                          QFileDevice::FileModificationTime));
}

void InstanceTest::secondCopyEndsAtOnceAndTouchesNothing() {
    StartFirst();
    AgeSettingsFile();
    const QByteArray settings = ReadAll(SettingsPath());
    const QDateTime stamp = QFileInfo(SettingsPath()).lastModified();
    const bool hadReport = QFileInfo::exists(ReportPath());
    const QByteArray report = ReadAll(ReportPath());

    QElapsedTimer timer;
    timer.start();
    auto second = Start();
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY2(timer.elapsed() < 5000, "the second copy did not end at once");

    QCOMPARE(ReadAll(SettingsPath()), settings);
    QCOMPARE(QFileInfo(SettingsPath()).lastModified(), stamp);
    QCOMPARE(QFileInfo::exists(ReportPath()), hadReport);
    QCOMPARE(ReadAll(ReportPath()), report);
    QCOMPARE(first_->state(), QProcess::Running);
}

void InstanceTest::copyAfterAKilledFirstRuns() {
    StartFirst();
    first_->kill();  // no release: the lock is left to the kernel
    QVERIFY(first_->waitForFinished());
    // Settings that already hold every default are left as they are: without them, the next
    // copy's start-up writes them anew.
    QVERIFY(QFile::remove(SettingsPath()));

    auto next = Start();
    QVERIFY(next->waitForStarted());
    QVERIFY2(WaitFor([&] { return QFileInfo(SettingsPath()).size() > 0; }, 20000),
             "the next copy did not start up");
    QVERIFY(!next->waitForFinished(500));
    QCOMPARE(next->state(), QProcess::Running);
    next->kill();
    next->waitForFinished();
}

QTEST_GUILESS_MAIN(InstanceTest)
#include "instance_test.moc"
