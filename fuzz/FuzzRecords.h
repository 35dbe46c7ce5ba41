#pragma once
// The workbook harnesses read their input the same way: every record of the selected stream, in
// order, until EOF, a refusal or 4096 records.
#include "tests/progrid/xls/compound/OleFixture.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/records/duzUXlsBaseRecords.h"
#include "xlsAdapter/drawing/duzUXlsEscher.h"
#include <functional>
#include <memory>
#include <vector>

// Reads the first record's header; false when the stream is shorter than one.
inline bool FuzzReadFirstHeader(TOle2File &f, TRecordHeader &h)
{
    if (f.Length() < 4)
        return false;
    uint8_t b[4];
    f.ReadMem(b, 4);
    h.Id = GetWord(b, 0);
    h.Size = GetWord(b, 2);
    return true;
}

inline std::vector<std::unique_ptr<TBaseRecord>> FuzzLoadRecords(TOle2File &f)
{
    std::vector<std::unique_ptr<TBaseRecord>> records;
    try {
        TRecordHeader h;
        if (!FuzzReadFirstHeader(f, h))
            return records;
        do {
            records.emplace_back(LoadRecord(&f, h));
        } while (records.back()->Id != xlr_EOF && records.size() < 4096);
    } catch (const Exception &) {
    }
    return records;
}

// Bytes read in place, without a copy of their own.
struct FuzzSharedBytes : TMemoryStream
{
    explicit FuzzSharedBytes(const QByteArray &b) { data_ = b; }
};

// A new compound file written into Out, whose "Workbook" stream Write fills; gives the length
// written into that stream.
inline int64_t FuzzWriteCompound(TMemoryStream &Out, const std::function<void(TOle2File &)> &Write)
{
    static const QByteArray source = ole::Build({ole::Root(), ole::Stream(QStringLiteral("Workbook"), QByteArray(8, 0))}).Bytes;
    FuzzSharedBytes src(source);
    TOle2File f(&src);
    f.PrepareForWrite(&Out, QStringLiteral("Workbook"), {});
    Write(f);
    const int64_t n = f.Position();
    f.Close();
    return n;
}

// The bytes Write puts into the "Workbook" stream of a new compound file.
inline QByteArray FuzzWriteStream(const std::function<void(TOle2File &)> &Write)
{
    TMemoryStream out;
    const int64_t n = FuzzWriteCompound(out, Write);
    FuzzSharedBytes back(out.Bytes());
    TOle2File g(&back);
    g.SelectStream(QStringLiteral("Workbook"));
    QByteArray b(n, 0);
    g.ReadMem(b.data(), n);
    return b;
}

// Bytes as the "Workbook" stream of a compound file, with the header of its first record read.
struct FuzzStreamReader
{
    explicit FuzzStreamReader(const QByteArray &bytes)
        : L(ole::Build({ole::Root(), ole::Stream(QStringLiteral("Workbook"), bytes)})), src(L.Bytes), f(&src)
    {
        f.SelectStream(QStringLiteral("Workbook"));
        FuzzReadFirstHeader(f, h);
    }
    ole::Layout L;
    FuzzSharedBytes src;
    TOle2File f;
    TRecordHeader h;
};

// Loads the drawing group and every sheet drawing of the stream (at most 256 records); refused
// drawings are dropped. A second group is refused and the first stays, since drawings refer to it.
inline void FuzzLoadDrawings(FuzzStreamReader &in, TDrawingGroup &group, std::vector<std::unique_ptr<TDrawing>> &drawings)
{
    try {
        for (int i = 0; i < 256 && in.h.Id != xlr_EOF; ++i) {
            std::unique_ptr<TBaseRecord> r(LoadRecord(&in.f, in.h));
            if (auto *g = dynamic_cast<TDrawingGroupRecord *>(r.get())) {
                r.release();
                const bool had = group.DggContainer() != nullptr;
                try {
                    group.LoadFromStream(&in.f, in.h, g);
                } catch (const Exception &) {
                    if (!had)
                        group.Clear();
                }
            } else if (auto *dr = dynamic_cast<TDrawingRecord *>(r.get())) {
                r.release();
                auto d = std::make_unique<TDrawing>(&group);
                try {
                    d->LoadFromStream(&in.f, in.h, nullptr, dr);
                    drawings.push_back(std::move(d));
                } catch (const Exception &) {
                }
            }
        }
    } catch (const Exception &) {
    }
}
