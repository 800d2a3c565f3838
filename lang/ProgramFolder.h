// The folder of the program's executable file, where language files are looked for.
#pragma once

#include <QString>

namespace velkor {

// With a trailing '/'. Empty when the program's file cannot be found.
QString ProgramFolder();

// Tests put the program's folder elsewhere for as long as this object lives.
class ScopedProgramFolder {
public:
    explicit ScopedProgramFolder(const QString& folder);
    ~ScopedProgramFolder();
    ScopedProgramFolder(const ScopedProgramFolder&) = delete;
    ScopedProgramFolder& operator=(const ScopedProgramFolder&) = delete;

private:
    QString previous_;
};

}  // namespace velkor
