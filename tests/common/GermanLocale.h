#pragma once
// A German-speaking user's locale for a test, Qt's and the C library's: decimal commas ("2,5"),
// points between thousands. Where the system has no de_DE.UTF-8 generated, it is generated once
// per test program into a folder of its own (localedef, LOCPATH), which goes with the program.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <memory>

// The C library's German, or false where it cannot be had; Qt's German is set either way.
inline bool UseGermanLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
        return true;
    static std::unique_ptr<QTemporaryDir> generated;
    if (!generated) {
        generated = std::make_unique<QTemporaryDir>();
        const QString target = QDir(generated->path()).filePath(QStringLiteral("de_DE.UTF-8"));
        QProcess::execute(QStringLiteral("localedef"),
                          {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                           target});
        ::setenv("LOCPATH", QFile::encodeName(generated->path()).constData(), 1);
    }
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

// Back to the C locale, Qt's and the C library's.
inline void UseCLocale()
{
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");
}
