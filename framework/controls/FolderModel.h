#pragma once
// A folder's entries as the file dialogs list them, at about the cost of listing the names: the
// folder is read once by name (readdir, in a thread of its own, so a slow network drive freezes no
// window) and sorted once, folders first; whether an entry is a folder comes from what the listing
// tells (or, where it tells nothing, from the folder's link count, as find does). A file's size and
// date are read only when a view shows them, one file at a time, and kept. Types and icons come
// from names alone.
#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class TFolderModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TColumn { NameColumn, SizeColumn, TypeColumn, DateColumn, ColumnCount };

    explicit TFolderModel(QObject *Parent = nullptr);
    ~TFolderModel() override;

    // Starts listing Folder (an absolute path); its rows come at once when the listing is done
    // (Listed), until then the model is empty.
    void SetFolder(const QString &Folder);
    const QString &Folder() const { return folder_; }
    bool IsListed() const { return listed_; }
    // Wildcard patterns ("*.txt"): a file that matches none is left out. Folders always show. A
    // pattern matches a name as the folder compares names: without case where it ignores case.
    void SetNameFilters(const QStringList &Patterns);
    // Whether the folder listed ignores case in names, learnt as it was listed.
    Qt::CaseSensitivity NameCase() const { return nameCase_; }
    // Sorted by name, folders first, as listed; by size (folders first), type or date once every
    // file's details are read, which only this asks for.
    void sort(int Column, Qt::SortOrder Order = Qt::AscendingOrder) override;

    QString FileName(int Row) const;
    QString FilePath(int Row) const;
    bool IsFolder(int Row) const;
    // The row listing Name (or, in a folder that ignores case, Name in other letters), or -1.
    int RowOf(const QString &Name) const;

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

    struct TEntry
    {
        QString Name;
        bool Folder = false;
        // Size and date: not asked, asked, known.
        mutable char Details = 0;
        qint64 Size = 0;
        QDateTime Modified;
    };
    struct TShared;

signals:
    void Listed(const QString &Folder);
    // The folder could not be read; Reason is the system's.
    void ListingFailed(const QString &Folder, const QString &Reason);

private:
    void takeListing(quint64 Generation, const QString &Folder, std::vector<TEntry> Entries, const QString &Error,
                     Qt::CaseSensitivity Case);
    struct TDetails
    {
        size_t Entry;
        bool Found, Folder;
        qint64 Size;
        QDateTime Modified;
    };
    void takeDetails(quint64 Generation, const std::vector<TDetails> &Details);
    bool allDetails() const;
    void refilter();
    QIcon iconOf(const TEntry &Entry) const;
    QString typeOf(const TEntry &Entry) const;

    std::shared_ptr<TShared> shared_;
    QString folder_;
    bool listed_ = false;
    int sortColumn_ = NameColumn;
    Qt::SortOrder order_ = Qt::AscendingOrder;
    quint64 generation_ = 0;
    std::vector<TEntry> entries_;
    // The entries shown, in order: indexes into entries_.
    std::vector<size_t> shown_;
    QStringList patterns_;
    std::vector<QRegularExpression> filters_;
    Qt::CaseSensitivity nameCase_ = Qt::CaseSensitive;
    QMimeDatabase mimes_;
    mutable QHash<QString, QIcon> icons_;
};
