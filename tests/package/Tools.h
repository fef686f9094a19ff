#pragma once

// The packaging tools run from a test: found in PATH, started without a shell, given a
// deadline, their output kept.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

struct ToolRun {
    bool finished = false;
    int exitCode = -1;
    std::string out;
    std::string err;

    bool Ok() const { return finished && exitCode == 0; }
    std::string Log() const { return "exit " + std::to_string(exitCode) + "\n" + out + err; }
};

inline bool HaveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromUtf8(name)).isEmpty();
}

// The tools in `names` that PATH lacks, as one line; empty when all are there.
inline std::string MissingTools(const std::vector<const char*>& names)
{
    std::string missing;
    for (const char* name : names)
        if (!HaveTool(name))
            missing += std::string(missing.empty() ? "" : " ") + name;
    return missing;
}

inline ToolRun RunTool(const std::vector<std::string>& arguments,
                       const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                       int timeoutMs = 60000)
{
    ToolRun run;
    QProcess process;
    QStringList rest;
    for (size_t i = 1; i < arguments.size(); ++i)
        rest << QString::fromStdString(arguments[i]);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QString::fromStdString(arguments.at(0)), rest);
    run.finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished) {
        process.kill();
        process.waitForFinished(3000);
    }
    run.exitCode = run.finished ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

inline std::filesystem::path EnvPath(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::current_path();
}
