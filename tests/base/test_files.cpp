// The copy that replaces a file only when whole, and path comparison.
#include "base/files/Files.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using zefo::files::CopyWhole;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Files may grow to `bytes` only while this lives: a write past it fails as
// on a full disk (EFBIG, the signal ignored), for this process alone.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

}  // namespace

class TestFiles : public QObject {
    Q_OBJECT
private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        folder_ = dir_->path().toStdString();
        source_ = folder_ / "template.xls";
        writeAll(source_, std::string(64 * 1024, 'T'));
    }

    // A copy that fails leaves the file it would replace byte for byte as it
    // was, and no temporary file beside it.
    void failedCopyLeavesTheOldFile_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("disk full part way") << "full";
        QTest::newRow("source missing") << "missing";
    }
    void failedCopyLeavesTheOldFile() {
        QFETCH(QString, how);
        const fs::path target = folder_ / "network.xls";
        const std::string old = "the user's network, " + std::string(1000, 'n');
        writeAll(target, old);
        bool threw = false;
        try {
            if (how == u"full") {
                FileSizeLimit limit(16 * 1024);
                CopyWhole(source_, target);
            } else {
                CopyWhole(folder_ / "no-such-template.xls", target);
            }
        } catch (const std::runtime_error& e) {
            threw = true;
            QVERIFY2(std::string(e.what()).find(target.string()) != std::string::npos, e.what());
        }
        QVERIFY(threw);
        QCOMPARE(readAll(target), old);
        int files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++files;
        QCOMPARE(files, 2);  // the template and the old file
    }

    // A whole copy replaces the file; through a symbolic link it replaces the
    // file the link points to and keeps the link.
    void wholeCopyReplaces() {
        const fs::path real = folder_ / "results.xls";
        const fs::path link = folder_ / "link.xls";
        writeAll(real, "earlier results");
        fs::create_symlink(real, link);
        CopyWhole(source_, link);
        QVERIFY(fs::is_symlink(link));
        QCOMPARE(readAll(real), readAll(source_));
        CopyWhole(source_, folder_ / "new.xls");
        QCOMPARE(readAll(folder_ / "new.xls"), readAll(source_));
    }

    void sameFileResolvesLinksAndDots() {
        const fs::path a = folder_ / "template.xls";
        fs::create_directory(folder_ / "sub");
        fs::create_symlink(a, folder_ / "link.xls");
        QVERIFY(zefo::files::SameFile(a, folder_ / "sub" / ".." / "." / "template.xls"));
        QVERIFY(zefo::files::SameFile(a, folder_ / "link.xls"));
        QVERIFY(zefo::files::SameFile(folder_ / "later.xls", folder_ / "sub" / ".." / "later.xls"));
        QVERIFY(!zefo::files::SameFile(a, folder_ / "other.xls"));
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    fs::path folder_;
    fs::path source_;
};

QTEST_MAIN(TestFiles)
#include "test_files.moc"
