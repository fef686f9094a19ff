// The software centres' description of the program, as configured into this build tree.

#include "package/Tools.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path Metainfo = SONAGROVE_METAINFO;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the tests compare, read from the metainfo file.
struct Component {
    std::string id;
    std::string desktopId;
    std::set<std::string> categories;
    std::set<std::string> binaries;
    std::vector<std::string> releases;
    std::vector<std::string> images;
    std::string error;
};

Component ReadComponent(const fs::path& path)
{
    Component c;
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        c.error = "cannot open " + path.string();
        return c;
    }
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString tag = xml.name().toString();
        if (tag == "release")
            c.releases.push_back(xml.attributes().value("version").toString().toStdString());
        else if (tag == "launchable" && xml.attributes().value("type") == QLatin1String("desktop-id"))
            c.desktopId = xml.readElementText().toStdString();
        else if (tag == "id")
            c.id = xml.readElementText().toStdString();
        else if (tag == "category")
            c.categories.insert(xml.readElementText().toStdString());
        else if (tag == "binary")
            c.binaries.insert(xml.readElementText().toStdString());
        else if (tag == "image")
            c.images.push_back(xml.readElementText().toStdString());
    }
    if (xml.hasError())
        c.error = xml.errorString().toStdString();
    return c;
}

// The entries of a desktop entry's list key ("Categories=Education;Languages;").
std::set<std::string> DesktopList(const std::string& entry, const std::string& key)
{
    std::set<std::string> values;
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::istringstream list(line.substr(key.size() + 1));
        for (std::string value; std::getline(list, value, ';');)
            if (!value.empty())
                values.insert(value);
    }
    return values;
}

TEST(Metainfo, PassesAppStreamValidationWithoutWarnings)
{
    if (!HaveTool("appstreamcli"))
        GTEST_SKIP() << "appstreamcli is not installed";
    const ToolRun validate = RunTool({"appstreamcli", "validate", "--no-net", "--no-color", Metainfo.string()});
    EXPECT_TRUE(validate.Ok()) << validate.Log();
    std::istringstream lines(validate.out + validate.err);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.rfind("E:", 0) != 0 && line.rfind("W:", 0) != 0) << line;
    // Infos and pedantic notes are allowed; show them.
    std::cout << validate.out;
}

// What the software centres show must match the program the package installs.
TEST(Metainfo, AgreesWithTheProjectAndItsDesktopEntry)
{
    const Component c = ReadComponent(Metainfo);
    ASSERT_EQ(c.error, "");
    // AppStream finds a component by its file name.
    EXPECT_EQ(Metainfo.filename().string(), c.id + ".metainfo.xml");

    const fs::path desktop = EnvPath("SONAGROVE_SOURCE_DIR") / "resources/desktop" / c.desktopId;
    ASSERT_TRUE(fs::exists(desktop)) << "launchable " << c.desktopId;
    EXPECT_EQ(c.categories, DesktopList(ReadText(desktop), "Categories"));
    EXPECT_EQ(c.binaries, (std::set<std::string>{"sonagrove", "sonagrove-analyse"}));

    // The newest release comes first and is this version; each says what it brings.
    ASSERT_FALSE(c.releases.empty());
    EXPECT_EQ(c.releases.front(), SONAGROVE_VERSION);
    const std::string text = ReadText(Metainfo);
    std::size_t releases = 0;
    for (std::size_t at = text.find("<release "); at != std::string::npos; at = text.find("<release ", at + 1)) {
        ++releases;
        const std::size_t end = text.find("</release>", at);
        ASSERT_NE(end, std::string::npos) << "a release without a description";
        EXPECT_NE(text.substr(at, end - at).find("<description>"), std::string::npos);
    }
    EXPECT_EQ(releases, c.releases.size());
    // Who makes it, where it lives and what it holds for the software centres.
    for (const char* element : {"<developer_name>", "<url type=\"homepage\">", "<content_rating "})
        EXPECT_NE(text.find(element), std::string::npos) << element;

    ASSERT_FALSE(c.images.empty());
    for (const std::string& image : c.images)
        EXPECT_EQ(image.rfind("https://", 0), 0u) << image;
    EXPECT_EQ(ReadText(Metainfo).find('@'), std::string::npos) << "a placeholder left unconfigured";
}

} // namespace
