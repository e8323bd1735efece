#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Shows files to the user in the desktop's file manager. Qt can open a folder
// but cannot select a file in it, so revealing asks the file manager over
// D-Bus and opens the containing folder where no file manager answers.
class FileViewer {
public:
    virtual ~FileViewer() = default;

    // Shows the file selected in its folder.
    virtual void reveal(const QString& path) = 0;
    // Opens the folder itself.
    virtual void openFolder(const QString& path) = 0;

    // The desktop's viewer; tests install their own with setShared.
    static FileViewer& shared();
    static void setShared(FileViewer* viewer);
};

// The desktop's file manager (org.freedesktop.FileManager1), else the folder
// through the desktop's URL handler.
class DesktopFileViewer : public FileViewer {
public:
    void reveal(const QString& path) override;
    void openFolder(const QString& path) override;
};

// Records what it was asked to show.
class FakeFileViewer : public FileViewer {
public:
    void reveal(const QString& path) override { revealed.append(path); }
    void openFolder(const QString& path) override { opened.append(path); }
    QStringList revealed;
    QStringList opened;
};
