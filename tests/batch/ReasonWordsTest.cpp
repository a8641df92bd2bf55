// SPDX-License-Identifier: GPL-3.0-or-later
// Every reason the program can give for a photo (the check's refusals, the
// writing's failures and what a write or a clean did not do, the result
// screen's lines) reads as a photographer reads it: no metadata key, tag
// number or hex, no chunk's, segment's, box's or marker's name, no
// library's message, no temporary path, and not the program's name as the
// writer. The test reads the reasons where they are made, so that a new one
// cannot slip by: every text in the sources of the rooms that make them,
// but for what only the console shows (a failure's detail beside its
// words) and the bytes a file holds that a walk compares against; and each
// name the reasons are made of, from the tables and functions that name
// values, parts and folders, over every number and key they take.

#include "batch/ShortfallText.h"
#include "common/Localization.h"
#include "engine/check/ExifTagNames.h"
#include "engine/check/ExifWords.h"
#include "engine/check/GroupNames.h"
#include "engine/edits/FailureWords.h"
#include "engine/edits/FolderFault.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <exiv2/exiv2.hpp>

#include <gtest/gtest.h>

namespace {

// What a reason must never hold, and what that is.
struct Rule
{
    QRegularExpression pattern;
    const char *what;
};

const Rule rules[] = {
    { QRegularExpression(QStringLiteral("\\b(Exif|Iptc|Xmp)\\.[A-Za-z]")), "a metadata key" },
    { QRegularExpression(QStringLiteral("\\b0x[0-9A-Fa-f]+|\\b\\d+:\\d+\\b")), "a tag number or hex" },
    { QRegularExpression(
          QStringLiteral("\\b(chunks?|segments?|box(es)?|markers?|atoms?|director(y|ies)|IFD\\d*|"
                         "APP\\d+|eXIf|iTXt|tEXt|zTXt|iCCP|IHDR|IDAT|VP8X?|RIFF|uuid|jp2[ch]|"
                         "SOI|SOS|EOI|8BIM)\\b")),
        "a chunk's, segment's, box's or marker's name" },
    { QRegularExpression(
          QStringLiteral("(?<!photo )\\blibrar(y|ies)\\b|\\bexiv2\\b|std::|kerErr|XMP Toolkit"),
          QRegularExpression::CaseInsensitiveOption),
        "a library's message" },
    { QRegularExpression(
          QStringLiteral("Image type|Failed to|does not look like|corrupted|Input data|unknown image "
                         "type|Invalid|Offset out of range|Unsupported|Value too large|Not a "
                         "valid|vector|[Oo]verflow|allocation|Memory transfer|exception")),
        "a library's message" },
    { QRegularExpression(QStringLiteral("(^|\\s)/\\w|\\w/\\w+/|\\.calvorn-|\\btmp\\b")),
        "a path or a temporary file" },
    { QRegularExpression(QStringLiteral("Calvorn")), "the program's name" },
};

// The rules a text breaks.
QStringList broken(const QString &text)
{
    QStringList what;
    for (const Rule &rule : rules) {
        if (rule.pattern.match(text).hasMatch())
            what << QLatin1String(rule.what);
    }
    return what;
}

QString sourceRoot()
{
    return QDir::cleanPath(testsupport::testDataDir() + QStringLiteral("/../.."));
}

// The rooms whose sources make the reasons: the check, the writing and what
// it is made of, the detection of a file's kind, the batch and its screens.
const char *const reasonRooms[] = { "engine/check", "engine/write", "engine/edits", "engine/records",
    "engine/formats", "engine/makers", "engine/walks", "engine/read", "batch" };
const char *const reasonFiles[] = { "platform/SupportedImages.cpp" };

// Calls whose arguments, from the one given on, only the console shows: a
// failure's detail beside its words, a line for a developer, the code of a
// library error that carries no words.
struct ConsoleCall
{
    QLatin1String name;
    int firstConsoleArgument;
};
const ConsoleCall consoleCalls[] = {
    { QLatin1String("failInWords("), 1 },
    { QLatin1String("WordedError("), 1 },
    { QLatin1String("stillThere("), 1 },
    { QLatin1String("cannotPlace("), 0 },
    { QLatin1String("withTheLibrarysReason("), 0 },
    { QLatin1String("Console::err("), 0 },
    { QLatin1String("Console::out("), 0 },
    { QLatin1String("qCWarning("), 0 },
    { QLatin1String("qWarning("), 0 },
};

// Texts a walk compares a file's bytes against, which no screen shows.
const char *const fileContents[] = { "Raw profile type", "Photoshop 3.0", "[picture info]", "http://ns.",
    "Qualcomm Camera Attributes", "<?xpacket", "xml:lang=", "charset=Ascii", "JpgTiffExif" };

struct Literal
{
    qsizetype at;
    QString text;
};

// The string literals of a source, its comments left out, each where it
// stands.
QList<Literal> literalsOf(const QString &source)
{
    QList<Literal> literals;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == u'/' && source.mid(i, 2) == QLatin1String("//")) {
            i = source.indexOf(u'\n', i);
            if (i < 0)
                break;
        } else if (c == u'/' && source.mid(i, 2) == QLatin1String("/*")) {
            i = source.indexOf(QLatin1String("*/"), i + 2) + 1;
            if (i <= 0)
                break;
        } else if (c == u'\'') {
            for (++i; i < source.size() && source[i] != u'\''; ++i) {
                if (source[i] == u'\\')
                    ++i;
            }
        } else if (c == u'R' && source.mid(i, 2) == QLatin1String("R\"")) {
            const qsizetype open = source.indexOf(u'(', i);
            const QString end = u')' + source.mid(i + 2, open - i - 2) + u'"';
            const qsizetype close = source.indexOf(end, open);
            literals.append({ i, source.mid(open + 1, close - open - 1) });
            i = close + end.size() - 1;
        } else if (c == u'"') {
            QString text;
            const qsizetype at = i;
            for (++i; i < source.size() && source[i] != u'"'; ++i) {
                if (source[i] == u'\\') {
                    text += source[i];
                    ++i;
                }
                text += source[i];
            }
            literals.append({ at, text });
        }
    }
    return literals;
}

// Where each console call's console-only arguments stand.
QList<std::pair<qsizetype, qsizetype>> consoleRanges(const QString &source)
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    for (const ConsoleCall &call : consoleCalls) {
        for (qsizetype from = source.indexOf(call.name); from >= 0;
             from = source.indexOf(call.name, from + 1)) {
            int depth = 0;
            int argument = 0;
            qsizetype start = -1;
            for (qsizetype i = from + call.name.size() - 1; i < source.size(); ++i) {
                const QChar c = source[i];
                if (c == u'"') {
                    for (++i; i < source.size() && source[i] != u'"'; ++i) {
                        if (source[i] == u'\\')
                            ++i;
                    }
                    continue;
                }
                if (c == u'(' || c == u'{' || c == u'[') {
                    ++depth;
                } else if (c == u')' || c == u'}' || c == u']') {
                    if (--depth == 0) {
                        if (start >= 0)
                            ranges.append({ start, i });
                        break;
                    }
                } else if (c == u',' && depth == 1 && ++argument == call.firstConsoleArgument) {
                    start = i;
                }
                if (depth == 1 && argument == call.firstConsoleArgument && start < 0)
                    start = i;
            }
        }
    }
    // A library error of another code than the one that carries words.
    static const QRegularExpression libraryError(QStringLiteral("Exiv2::Error\\(Exiv2::ker(?!ErrorMessage)"));
    for (auto match = libraryError.globalMatch(source); match.hasNext();) {
        const qsizetype at = match.next().capturedStart();
        ranges.append({ at, source.indexOf(u';', at) });
    }
    return ranges;
}

// A text in words: more than a name or a key.
bool isWords(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("[a-z]{2,} |\\b[a-z]{3,}"));
    return text.contains(u' ') && word.match(text).hasMatch();
}

QString readSource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(ReasonWords, EveryReasonTheSourcesMakeReadsAsAPhotographerReadsIt)
{
    REQUIRE_TEST_DATA();
    const QDir root(sourceRoot());
    QStringList sources;
    for (const char *room : reasonRooms) {
        QDirIterator files(root.filePath(QLatin1String(room)),
            { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            sources << files.next();
    }
    for (const char *file : reasonFiles)
        sources << root.filePath(QLatin1String(file));
    ASSERT_GT(sources.size(), 100) << qPrintable(root.path());

    int words = 0;
    QStringList wrong;
    for (const QString &path : sources) {
        const QString source = readSource(path);
        ASSERT_FALSE(source.isEmpty()) << qPrintable(path);
        const QList<std::pair<qsizetype, qsizetype>> console = consoleRanges(source);
        for (const Literal &literal : literalsOf(source)) {
            const bool consoleOnly = std::any_of(console.begin(), console.end(),
                [&](const auto &range) { return literal.at > range.first && literal.at < range.second; });
            const bool content = std::any_of(std::begin(fileContents), std::end(fileContents),
                [&](const char *bytes) { return literal.text.contains(QLatin1String(bytes)); });
            if (consoleOnly || content || !isWords(literal.text))
                continue;
            ++words;
            for (const QString &what : broken(literal.text))
                wrong << QStringLiteral("%1: “%2” (%3)").arg(root.relativeFilePath(path), literal.text, what);
        }
    }
    EXPECT_GT(words, 300) << "the reasons were found where they are made";
    wrong.removeDuplicates();
    for (const QString &text : wrong)
        ADD_FAILURE() << qPrintable(text);
}

TEST(ReasonWords, EveryNameAReasonIsMadeOfReadsAsAPhotographerReadsIt)
{
    loadLocalizationDictionary();
    // Each text once, by where it was first made.
    QHash<QString, QString> made;
    const auto hold = [&](const QString &where, const QString &text) {
        EXPECT_FALSE(text.trimmed().isEmpty()) << qPrintable(where);
        made.insert(text, where);
    };
    const auto holdStd
        = [&](const QString &where, const std::string &text) { hold(where, QString::fromStdString(text)); };

    // The check's names of what an Exif holds: every tag in every kind of
    // directory, on a TIFF's pages and in a container's Exif.
    using engine::check::DirectoryKind;
    // Every tag the check has a name for, and one it has none for.
    std::vector<std::uint16_t> tags { 0xfffe };
    for (std::uint32_t tag = 0; tag <= 0xffff; ++tag) {
        using engine::check::TagGroup;
        for (const TagGroup group :
            { TagGroup::Image, TagGroup::Photo, TagGroup::GpsInfo, TagGroup::Interoperability }) {
            if (engine::check::tagOf(group, std::uint16_t(tag))) {
                tags.push_back(std::uint16_t(tag));
                break;
            }
        }
    }
    engine::check::ExifInventory inventory;
    inventory.make = "NIKON CORPORATION";
    inventory.pages = 3;
    for (const bool tiff : { false, true }) {
        const engine::check::ExifWords names(inventory, tiff);
        for (const DirectoryKind kind : { DirectoryKind::Page, DirectoryKind::SubImage, DirectoryKind::Exif,
                 DirectoryKind::Gps, DirectoryKind::Interoperability, DirectoryKind::MakersOwn,
                 DirectoryKind::MakerNote, DirectoryKind::NoteDirectory, DirectoryKind::RawHeader }) {
            for (const std::uint16_t page : { 1, 2, 3 }) {
                const engine::check::Directory directory { "p", kind, page };
                holdStd(QStringLiteral("lost"), names.lost(directory));
                for (const std::uint16_t tag : tags) {
                    engine::check::Entry entry;
                    entry.tag = tag;
                    holdStd(QStringLiteral("entry"), names.entry(directory, entry));
                }
                for (const auto named :
                    { engine::check::Entry::Names::Blocks, engine::check::Entry::Names::MakerNote }) {
                    engine::check::Entry entry;
                    entry.names = named;
                    holdStd(QStringLiteral("entry"), names.entry(directory, entry));
                }
            }
        }
    }
    // The IPTC's datasets, the Photoshop resources, each format's parts.
    for (int record = 0; record < 10; ++record) {
        for (int dataset = 0; dataset < 256; ++dataset)
            holdStd(QStringLiteral("dataset"),
                engine::check::datasetWords(std::uint8_t(record), std::uint8_t(dataset)));
    }
    for (std::uint32_t id = 0; id <= 0xffff; ++id)
        holdStd(QStringLiteral("resource"), engine::check::resourceWords(std::uint16_t(id)));
    for (const char *type : { "IHDR", "PLTE", "IDAT", "tRNS", "gAMA", "cHRM", "sRGB", "bKGD", "pHYs", "tIME",
             "sBIT", "hIST", "sPLT", "oFFs", "acTL", "fcTL", "fdAT", "IEND", "eXIf", "iCCP", "tEXt", "zTXt",
             "iTXt", "vpAg", "caBX", "VP8 ", "VP8L", "VP8X", "ALPH", "ANIM", "ANMF", "ICCP", "EXIF", "XMP ",
             "jP  ", "ftyp", "jp2h", "jp2c", "jp2i", "xml ", "uuid", "res ", "uinf", "jpch", "free" }) {
        const std::string_view name(type, 4);
        holdStd(QStringLiteral("PNG part"), engine::check::pngChunkWords(name));
        holdStd(QStringLiteral("WebP part"), engine::check::webpChunkWords(name));
        holdStd(QStringLiteral("JPEG 2000 part"), engine::check::jpeg2000BoxWords(name));
    }
    for (const char *property : { "GPSTimeStamp", "DateCreated", "Lens", "MotionPhotoVersion", "about" })
        holdStd(QStringLiteral("XMP property"), engine::check::propertyWords(property));

    // The writing's names of every value the library knows, and its words
    // for each of the library's errors.
    for (const Exiv2::GroupInfo *group = Exiv2::ExifTags::groupList();
         group->groupName_ && group->groupName_[0] != '('; ++group) {
        if (!group->tagList_)
            continue;
        for (const Exiv2::TagInfo *tag = group->tagList_(); tag && tag->tag_ != 0xffff; ++tag) {
            const std::string key = std::string("Exif.") + group->groupName_ + "." + tag->name_;
            hold(QString::fromStdString(key), engine::edits::readableName(key));
        }
    }
    for (const Exiv2::DataSet *record :
        { Exiv2::IptcDataSets::envelopeRecordList(), Exiv2::IptcDataSets::application2RecordList() }) {
        for (const Exiv2::DataSet *dataset = record; dataset->number_ != 0xffff; ++dataset) {
            const std::string key = Exiv2::IptcKey(dataset->number_, dataset->recordId_).key();
            hold(QString::fromStdString(key), engine::edits::readableName(key));
        }
    }
    // The code that carries the engine's own words is said by them.
    for (int code = Exiv2::kerGeneralError; code <= Exiv2::kerMallocFailed; ++code) {
        if (code == Exiv2::kerErrorMessage)
            continue;
        hold(QStringLiteral("error %1").arg(code),
            engine::edits::failureWords(Exiv2::Error(Exiv2::ErrorCode(code), "/tmp/.calvorn-x", "detail")));
    }
    hold(QStringLiteral("unexpected"), QLatin1String(engine::edits::unexpectedFailure));

    // What a folder that stops the photos is said as, and what the result
    // screen says of each kind of shortfall.
    using Fault = engine::edits::FolderFault;
    for (const Fault::Kind kind : { Fault::Kind::Full, Fault::Kind::Missing, Fault::Kind::NotAFolder,
             Fault::Kind::ReadOnly, Fault::Kind::Failing })
        hold(QStringLiteral("folder"),
            engine::edits::folderFaultWords({ kind, QStringLiteral("Holiday copies") }));
    using Kind = Shortfall::Kind;
    for (const Kind kind : { Kind::NotWritten, Kind::Shortened, Kind::CopyNotUpdated,
             Kind::ProfileCopyNotUpdated, Kind::OlderCopyStays, Kind::Kept, Kind::LeftOut }) {
        const QString key
            = kind == Kind::Kept ? QStringLiteral("exif") : QStringLiteral("Iptc.Application2.City");
        for (const QString &line : shortfallLines({ { kind, key, QStringLiteral("the reason") } }))
            hold(QStringLiteral("shortfall"), line);
    }
    // An IPTC date is named as readers take it.
    for (const auto &[key, name] : { std::pair("Iptc.Application2.DateCreated", "Date Taken (IPTC)"),
             std::pair("Iptc.Application2.TimeCreated", "Date Taken (IPTC)"),
             std::pair("Iptc.Application2.DigitizationDate", "Date Digitized (IPTC)") }) {
        const QStringList lines
            = shortfallLines({ { Kind::NotWritten, QLatin1String(key), QStringLiteral("the reason") } });
        EXPECT_TRUE(!lines.isEmpty() && lines.front().startsWith(QLatin1String(name)))
            << lines.join(u'\n').toStdString();
    }
    // The result screen's own words around them.
    for (int key = 285; key <= 301; ++key) {
        const QString id = QStringLiteral("QX_ID_%1").arg(key);
        hold(id, localizedString(id));
    }
    EXPECT_GT(made.size(), 1000);
    QStringList wrong;
    for (auto text = made.cbegin(); text != made.cend(); ++text) {
        for (const QString &what : broken(text.key()))
            wrong << QStringLiteral("%1: “%2” (%3)").arg(text.value(), text.key(), what);
    }
    wrong.sort();
    for (const QString &text : wrong)
        ADD_FAILURE() << qPrintable(text);
}
