#pragma once
// A folder's entries as the file dialogs list them, at about the cost of listing the names: the
// folder is read once by name (readdir, in a thread of its own, so a slow network drive freezes no
// window) and sorted once, folders first; whether an entry is a folder comes from what the listing
// tells (or, where it tells nothing, from the folder's link count, as find does). A file's size and
// date are read only when a view shows them, one file at a time, and kept; an order by size or date
// reads the others behind them, sorting as they come. What is read is read for the folder shown
// alone: another folder, or the model's end, stops it after the call under way. Types and icons
// come from names alone.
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
    // Nothing more is read from the drive (the dialog closed) until the folder is set again.
    void StopReading();
    bool Reading() const { return shared_ && !stopped_; }
    bool IsListed() const { return listed_; }
    // Wildcard patterns ("*.txt"): a file that matches none is left out. Folders always show. A
    // pattern matches a name as the folder compares names: without case where it ignores case.
    void SetNameFilters(const QStringList &Patterns);
    // Whether the folder listed ignores case in names, learnt as it was listed.
    Qt::CaseSensitivity NameCase() const { return nameCase_; }
    // Sorted by name, folders first, as listed; by size (folders first), type or date. An order by
    // size or date reads the details of every file, the rows on view first, and sorts them as they
    // come (ReadingDetails tells how far): the files not read yet follow in name order.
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
        // Size and date: not asked, asked by a view, known, could not be read (shown blank), wanted
        // by an order.
        mutable char Details = 0;
        qint64 Size = 0;
        QDateTime Modified;
    };
    struct TShared;

signals:
    void Listed(const QString &Folder);
    // The folder could not be read: Error is the system's (errno); Enterable, whether it may be
    // gone into all the same (a folder that may be written in but not listed).
    void ListingFailed(const QString &Folder, int Error, bool Enterable);
    // An order by size or date has Left of Total files' details still to read (0: all read).
    void ReadingDetails(qsizetype Left, qsizetype Total);

private:
    void takeListing(std::vector<TEntry> Entries, int Error, bool Enterable, Qt::CaseSensitivity Case);
    struct TDetails
    {
        size_t Entry;
        bool Found, Folder;
        qint64 Size;
        QDateTime Modified;
    };
    void takeDetails(const std::vector<TDetails> &Details);
    bool ordered(const TEntry &Entry) const;
    void readAllDetails();
    void tellReading();
    void refilter();
    void order();
    QIcon iconOf(const TEntry &Entry) const;
    QString typeOf(const TEntry &Entry) const;

    std::shared_ptr<TShared> shared_;
    QString folder_;
    bool listed_ = false;
    int sortColumn_ = NameColumn;
    Qt::SortOrder order_ = Qt::AscendingOrder;
    std::vector<TEntry> entries_;
    // The entries the filters let through, in name order, and those shown, in the order chosen:
    // indexes into entries_.
    std::vector<size_t> passed_, shown_;
    qsizetype detailsLeft_ = 0;
    bool stopped_ = false;
    QStringList patterns_;
    std::vector<QRegularExpression> filters_;
    Qt::CaseSensitivity nameCase_ = Qt::CaseSensitive;
    QMimeDatabase mimes_;
    mutable QHash<QString, QIcon> icons_;
};
