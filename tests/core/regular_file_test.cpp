#include "core/RegularFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string name = (fs::temp_directory_path() / "sg-regular-file-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir = name;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const char* name) const { return (dir / name).string(); }

    static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    static std::string Get(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    static int Write(const std::string& path, const std::string& text, unsigned mode = 0666)
    {
        return WriteRegularFile(path.c_str(), text.data(), text.size(), mode);
    }

    fs::path dir;
};

// Files may grow to `bytes`, as on a disk that fills there; SIGXFSZ is ignored so that the
// write fails with EFBIG instead of ending the test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : previous(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit tiny = saved;
        tiny.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }

private:
    struct rlimit saved {};
    void (*previous)(int);
};

} // namespace

TEST_F(RegularFileTest, ReplacesTheFileWholeKeepingItsPermissions)
{
    const std::string path = Path("list.csv");
    Put(path, "old text");
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(Write(path, "new text, longer than the old"), 0);
    EXPECT_EQ(Get(path), "new text, longer than the old");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(), std::set<std::string>{"list.csv"});

    // A new file takes the mode asked for, less the umask.
    const mode_t mask = ::umask(022);
    ASSERT_EQ(Write(Path("private"), "x", 0600), 0);
    ASSERT_EQ(Write(Path("shared"), "x"), 0);
    ::umask(mask);
    ASSERT_EQ(::stat(Path("private").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(Path("shared").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(RegularFileTest, WritesTheFileALinkLeadsTo)
{
    fs::create_directory(dir / "kept");
    Put(Path("kept/real.csv"), "old");
    fs::create_symlink("kept/real.csv", dir / "link.csv");   // relative to the link's folder
    ASSERT_EQ(Write(Path("link.csv"), "new"), 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
    EXPECT_EQ(Get(Path("kept/real.csv")), "new");

    fs::create_symlink("round", dir / "round");
    EXPECT_EQ(Write(Path("round"), "x"), ELOOP);
}

// Nothing but a regular file is replaced: a rename would put a file in place of a pipe or a
// device (in place of /dev/null itself, for a link to it, when run as root).
TEST_F(RegularFileTest, LeavesWhatIsNotARegularFile)
{
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink("/dev/null", dir / "null");
    const struct {
        std::string path;
        fs::file_type type;
    } cases[] = {
        {Path("pipe"), fs::file_type::fifo},
        {Path("folder"), fs::file_type::directory},
        {Path("null"), fs::file_type::character},
        {"/dev/full", fs::file_type::character},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Write(c.path, "text"), NotARegularFile) << c.path;
        EXPECT_EQ(fs::status(c.path).type(), c.type) << c.path;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "null"));
    EXPECT_EQ(Names(), (std::set<std::string>{"folder", "null", "pipe"}));
    EXPECT_EQ(Write(Path("no/such/folder.csv"), "text"), ENOENT);

    // A file kept read-only stays as it is, as long as its owner cannot write it either.
    Put(Path("kept.csv"), "kept");
    ::chmod(Path("kept.csv").c_str(), 0444);
    if (::access(Path("kept.csv").c_str(), W_OK) != 0) {
        EXPECT_EQ(Write(Path("kept.csv"), "text"), EACCES);
        EXPECT_EQ(Get(Path("kept.csv")), "kept");
    }
}

TEST_F(RegularFileTest, AFullDiskLeavesTheOldFileWholeAndIsTold)
{
    const std::string path = Path("targets.csv");
    Put(path, "the old list");
    // Smaller than a write buffer, so only a write that is checked to its end sees the failure.
    const std::string text(4000, 'x');
    int status = 0;
    {
        const FileSizeLimit limit(100);
        status = Write(path, text);
    }
    EXPECT_EQ(status, EFBIG);
    EXPECT_EQ(Get(path), "the old list");
    EXPECT_EQ(Names(), std::set<std::string>{"targets.csv"});
}

TEST_F(RegularFileTest, ReadsOnlyARegularFileWithinTheLimit)
{
    Put(Path("ten"), "0123456789");
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    {
        // Sparse: as large as a file can be made in a moment, and never read.
        std::ofstream(Path("huge"));
        fs::resize_file(dir / "huge", std::uintmax_t(3) << 30);
    }
    const struct {
        std::string path;
        size_t limit;
        int status;
    } cases[] = {
        {Path("ten"), 10, 0},
        {Path("ten"), 9, FileTooLarge},
        {Path("huge"), 64 << 20, FileTooLarge},
        {Path("pipe"), 10, NotARegularFile},
        {Path("missing"), 10, ENOENT},
    };
    for (const auto& c : cases) {
        std::string bytes = "untouched";
        EXPECT_EQ(ReadRegularFile(c.path.c_str(), c.limit, &bytes), c.status) << c.path << " " << c.limit;
        EXPECT_EQ(bytes, c.status == 0 ? "0123456789" : "untouched") << c.path << " " << c.limit;
    }
}
