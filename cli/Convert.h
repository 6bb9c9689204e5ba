// One picture through the engine, as the batch run converts it: load, set up
// the engine from the settings, convert, write the result.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QIODevice;

#include "cli/ConsoleDialogs.h"
#include "conversion/JpegCapture.h"
#include "cli/Options.h"
#include "batch/TextFile.h"
#include "engine/ASCIIToText.h"

namespace cli {

// What every picture of a run shares; read-only while workers run.
struct Job {
    Settings Options;
    OutputFormat Format = OutputFormat::Txt;
    std::uint32_t Seed = 0;  // picture i draws its random colours from Seed + i
    batch::LocaleEncoder Encoder;
};

struct Item {
    QString Source;            // the path as given or found
    bool Placeholder = false;  // the built-in placeholder picture instead of a file
    QString OutputPath;        // empty: standard output
    // Set: the decoding of Source started at the program's start (a single
    // JPEG picture); it lives as long as the run.
    conversion::JpegCapture* EarlyCapture = nullptr;
};

struct ItemResult {
    bool Ok = true;
    QByteArray Stdout;   // the text, or the --info line
    QStringList Errors;  // one line each, without the program's name
    QStringList Notes;
};

// One per worker thread: its own engine, reset for every picture.
class PictureConverter {
public:
    explicit PictureConverter(const Job& job);

    // Converts item number index. beforeWrite runs just before anything is
    // written to the output path (the run uses it to keep same-named files in
    // list order).
    ItemResult Convert(const Item& item, qsizetype index, const std::function<void()>& beforeWrite);

private:
    bool ConvertAndWrite(const Item& item, ItemResult& result, const std::function<void()>& beforeWrite);
    // The conversion's capture: a JPEG picture row by row, else LoadImage and
    // CopyBitmapToBGRA. loadError is set when the picture did not load.
    std::uint32_t Capture(const Item& item, const conversion::ConversionSettings& settings,
                          engine::CQOR_ASCIIToText& e, std::uint32_t& loadError);
    bool WriteText(const Item& item, ItemResult& result, const std::function<void()>& beforeWrite);
    bool WriteRichText(const Item& item, ItemResult& result, const std::function<void()>& beforeWrite);
    bool WritePicture(const Item& item, ItemResult& result, const std::function<void()>& beforeWrite);
    bool WriteDocument(const Item& item, ItemResult& result, const std::function<void()>& beforeWrite);
    // Standard output, or the output file written whole or not at all.
    bool WriteWith(const Item& item, ItemResult& result, const std::function<void()>& beforeWrite,
                   const std::function<void(QIODevice&)>& write);
    void Fail(ItemResult& result, const QString& what);

    const Job& job_;
    ConsoleDialogs dialogs_;
    QtMessageCapture* capture_ = nullptr;
    engine::CQOR_ASCIIToText engine_;
};

}  // namespace cli
