/*
 * Checks the bitmap writer from the inside out: the size arithmetic first, then the encoded bytes
 * in memory, then files on disk. Synthetic pictures go through the encoder and are compared with
 * hand-written bytes, with single header fields, or with what Qt decodes from them. The file tests
 * each work in a temporary folder of their own and read the result back through separate helpers.
 * The last test lowers a limit of the whole process, so it has to put that back before it checks
 * anything.
 */
#include "annotations/BitmapWriter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <sys/resource.h>

namespace {

uint32_t Le32(const QByteArray& d, int at)
{
    // The inner cast to uint8_t stops sign extension: where char is signed, a byte 0x80 would
    // otherwise widen to 0xFFFFFF80 and spoil the higher bytes. The caller must make sure that at
    // + 3 is inside the array.
    const auto b = [&](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(d[at + i])); };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

uint16_t Le16(const QByteArray& d, int at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8);
}

// A file that can't be opened gives an empty array, the same as an empty file, so compare the
// result with content that is known not to be empty.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A picture whose every pixel differs, so a swapped row, column or channel shows.
QImage Pattern(int w, int h, QImage::Format format)
{
    QImage image(w, h, QImage::Format_RGB32);
    // For the small sizes the channels stay distinct: red reaches 210 at x = 5, and green at y = 4
    // is 300, which qRgb cuts to 44, still unlike 20, 90, 160 and 230.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(10 + 40 * x, 20 + 70 * y, (x * 7 + y * 13) & 0xFF));
    return image.convertToFormat(format);
}

// The first four numbers are the input; the rest is the expected layout. The expected depth can be
// larger than planes * bits.
struct LayoutCase {
    int w, h, planes, bits;
    int depth;
    uint32_t colours, rowBytes, imageSize, pixelOffset, fileSize;
};

class BitmapLayoutTable : public testing::TestWithParam<LayoutCase> {};

TEST_P(BitmapLayoutTable, SizesFollowTheRaisedDepth)
{
    const LayoutCase& c = GetParam();
    BitmapLayout l;
    ASSERT_TRUE(ComputeBitmapLayout(c.w, c.h, c.planes, c.bits, l));
    EXPECT_EQ(l.depth, c.depth);
    EXPECT_EQ(l.colours, c.colours);
    EXPECT_EQ(l.rowBytes, c.rowBytes);
    EXPECT_EQ(l.imageSize, c.imageSize);
    EXPECT_EQ(l.pixelOffset, c.pixelOffset);
    EXPECT_EQ(l.fileSize, c.fileSize);
}

// Planes times bits is raised to the next of 1, 4, 8, 16, 24 or 32, so 2 becomes 4 and 17 becomes
// 24. Up to 16 bits a palette of four bytes a colour follows the 54 header bytes: 16 colours put
// the pixels at 54 + 64 = 118. Rows are padded to four bytes: 9 pixels at 4 bits need 5 bytes and
// take 8.
INSTANTIATE_TEST_SUITE_P(, BitmapLayoutTable, testing::Values(
    // 5 x 2 at 24 bits: 15 bytes a row padded to 16, S = 32, file 86.
    LayoutCase{5, 2, 1, 24, 24, 0, 16, 32, 54, 86},
    LayoutCase{5, 2, 1, 32, 32, 0, 20, 40, 54, 94},
    LayoutCase{640, 480, 1, 32, 32, 0, 2560, 1228800, 54, 54 + 1228800},
    LayoutCase{3, 1, 1, 1, 1, 2, 4, 4, 62, 66},
    LayoutCase{9, 1, 1, 2, 4, 16, 8, 8, 118, 126},
    LayoutCase{3, 2, 1, 5, 8, 256, 4, 8, 1078, 1086},
    LayoutCase{3, 2, 1, 9, 16, 65536, 8, 16, 54 + 262144, 54 + 262144 + 16},
    LayoutCase{3, 2, 1, 17, 24, 0, 12, 24, 54, 78},
    LayoutCase{1, 1, 4, 8, 32, 0, 4, 4, 54, 58}));

TEST(BitmapLayoutTest, RefusesEmptyAndOversizedBitmaps)
{
    BitmapLayout l;
    EXPECT_FALSE(ComputeBitmapLayout(0, 5, 1, 32, l));
    EXPECT_FALSE(ComputeBitmapLayout(5, -1, 1, 32, l));
    // 40000 * 40000 * 4 is 6.4 billion bytes, more than the 32-bit size fields can hold.
    EXPECT_FALSE(ComputeBitmapLayout(40000, 40000, 1, 32, l));
}

TEST(EncodeBitmapTest, FiveByTwoAt24BitsByteForByte)
{
    QImage image(5, 2, QImage::Format_RGB888);
    for (int x = 0; x < 5; ++x) {
        image.setPixel(x, 0, qRgb(x, 0x10 + x, 0x20 + x));       // top row
        image.setPixel(x, 1, qRgb(0x80 + x, 0x90 + x, 0xA0 + x)); // bottom row
    }
    // Little-endian header: 0x56 = 86 bytes in the file, pixels from 0x36 = 54, a 0x28 = 40 byte
    // info header, 5 by 2, one plane, 0x18 = 24 bits, and 0x20 = 32 bytes of pixels.
    QByteArray expected = QByteArray::fromHex(
        "424d" "56000000" "0000" "0000" "36000000"
        "28000000" "05000000" "02000000" "0100" "1800" "00000000" "20000000"
        "00000000" "00000000" "00000000" "00000000");
    for (int row : {1, 0}) { // bottom row first, blue-green-red, padded with one zero
        for (int x = 0; x < 5; ++x) {
            const QRgb p = image.pixel(x, row);
            expected.append(static_cast<char>(qBlue(p)));
            expected.append(static_cast<char>(qGreen(p)));
            expected.append(static_cast<char>(qRed(p)));
        }
        expected.append('\0');
    }
    ASSERT_EQ(expected.size(), 86);
    EXPECT_EQ(EncodeBitmap(image).toHex(), expected.toHex());
}

TEST(EncodeBitmapTest, ThirtyTwoBitHeaderAndPixels)
{
    const QImage image = Pattern(3, 2, QImage::Format_RGB32);
    const QByteArray d = EncodeBitmap(image);
    ASSERT_EQ(d.size(), 54 + 4 * 3 * 2);
    EXPECT_EQ(d.left(2), QByteArray("BM"));
    EXPECT_EQ(Le32(d, 2), 78u);
    // One 32-bit read covers both reserved 16-bit words.
    EXPECT_EQ(Le32(d, 6), 0u);
    EXPECT_EQ(Le32(d, 10), 54u);
    EXPECT_EQ(Le32(d, 14), 40u);
    EXPECT_EQ(Le32(d, 18), 3u);
    EXPECT_EQ(Le32(d, 22), 2u);
    EXPECT_EQ(Le16(d, 26), 1u);
    EXPECT_EQ(Le16(d, 28), 32u);
    EXPECT_EQ(Le32(d, 30), 0u);
    EXPECT_EQ(Le32(d, 34), 24u);
    for (int at : {38, 42, 46, 50})
        EXPECT_EQ(Le32(d, at), 0u) << at;
    // First stored pixel: the bottom-left one, as blue, green, red, 0.
    const QRgb p = image.pixel(0, 1);
    EXPECT_EQ(static_cast<uint8_t>(d[54]), qBlue(p));
    EXPECT_EQ(static_cast<uint8_t>(d[55]), qGreen(p));
    EXPECT_EQ(static_cast<uint8_t>(d[56]), qRed(p));
    // The fourth byte must be 0 even though a Format_RGB32 pixel in memory carries 0xFF there.
    EXPECT_EQ(static_cast<uint8_t>(d[57]), 0);
}

TEST(EncodeBitmapTest, QtReadsBackEveryPixelAcrossSizesAndFormats)
{
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                  QImage::Format_RGB888, QImage::Format_BGR888}) {
        // At three bytes a pixel, widths 1 to 6 need 1, 2, 3, 0, 1 and 2 padding bytes, so each
        // possible padding occurs.
        for (int w = 1; w <= 6; ++w) {
            for (int h : {1, 2, 5}) {
                const QImage image = Pattern(w, h, format);
                const QImage back = QImage::fromData(EncodeBitmap(image), "BMP");
                ASSERT_EQ(back.size(), image.size()) << format << ' ' << w << 'x' << h;
                // Setting the alpha bits on both sides leaves only the colours to compare.
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(back.pixel(x, y) | 0xFF000000u, image.pixel(x, y) | 0xFF000000u)
                            << format << ' ' << w << 'x' << h << " at " << x << ',' << y;
            }
        }
    }
}

TEST(EncodeBitmapTest, NullImageGivesNothing)
{
    EXPECT_TRUE(EncodeBitmap(QImage()).isEmpty());
}

class WriteFileTest : public testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(WriteFileTest, ReplacesAnExistingFileAndLeavesNoTemporaryBehind)
{
    const QString path = Path("chart.bmp");
    // The old content is longer than the new picture, which takes 54 + 48 = 102 bytes, so a
    // leftover tail would show in the comparison.
    ASSERT_TRUE(WriteAll(path, QByteArray(5000, 'x')));
    const QImage image = Pattern(4, 3, QImage::Format_RGB32);
    ASSERT_TRUE(WriteBitmapFile(image, path));
    EXPECT_EQ(ReadAll(path), EncodeBitmap(image));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"chart.bmp"});
}

TEST_F(WriteFileTest, FormatFollowsTheName)
{
    const QImage image = Pattern(4, 3, QImage::Format_RGB32);
    struct Case { const char* name; const char* magic; };
    // Only the last suffix counts, in either case; a name without one gets a bitmap.
    for (const Case c : {Case{"a.png", "\x89PNG"}, Case{"b.PNG", "\x89PNG"}, Case{"c.bmp", "BM"},
                         Case{"d", "BM"}, Case{"e.png.bmp", "BM"}}) {
        ASSERT_TRUE(WritePictureFile(image, Path(c.name))) << c.name;
        const QByteArray data = ReadAll(Path(c.name));
        EXPECT_TRUE(data.startsWith(c.magic)) << c.name;
        EXPECT_EQ(QImage::fromData(data).convertToFormat(QImage::Format_RGB32), image) << c.name;
    }
}

TEST_F(WriteFileTest, MissingFolderFails)
{
    const QImage image = Pattern(2, 2, QImage::Format_RGB32);
    EXPECT_FALSE(WriteBitmapFile(image, Path("no/such/folder/x.bmp")));
    EXPECT_FALSE(WritePictureFile(image, Path("no/such/folder/x.png")));
    // A null image has to be refused before the target is created.
    EXPECT_FALSE(WriteBitmapFile(QImage(), Path("empty.bmp")));
    EXPECT_FALSE(QFile::exists(Path("empty.bmp")));
}

// A write that fails part-way (here: the file size limit, as a full disk would) must leave
// the file that was there before untouched. Works for any user, root included.
TEST_F(WriteFileTest, FailedWriteKeepsTheExistingFile)
{
    const QString path = Path("keep.bmp");
    const QByteArray before("the user's earlier picture");
    ASSERT_TRUE(WriteAll(path, before));

    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ would end the test process; with the signal ignored, the write
    // past the limit returns an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 64 x 64 pixels at 32 bits take 16438 bytes, well over this limit. Only the soft limit drops,
    // so an ordinary user may raise it again.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool bmp = WriteBitmapFile(Pattern(64, 64, QImage::Format_RGB32), path);
    // Restored before the checks, so that a failing one can't leave the limit on for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(bmp);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter(".bmp"), QStringList{"keep.bmp"});
}

} // namespace
