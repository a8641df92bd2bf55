// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/write/FailureWords.h"

#include <exiv2/datasets.hpp>
#include <exiv2/properties.hpp>
#include <exiv2/tags.hpp>

#include "platform/XmpToolkit.h"

#include <QFile>

#include <mutex>

namespace engine::bridge {

namespace {

std::string consoleText(const std::string &words, const std::string &detail)
{
    // The words come first, followed by any detail in brackets: "the photo could not be opened"
    // with detail "denied" gives "the photo could not be opened (denied)".
    return detail.empty() ? words : words + " (" + detail + ")";
}

// What a library error means for the photo, by its code.
const char *meaningOf(int code)
{
    // Library codes are grouped by what they mean for the user, and every code not listed here
    // falls to the default below.
    switch (code) {
    case Exiv2::kerFileContainsUnknownImageType:
    case Exiv2::kerMemoryContainsUnknownImageType:
        return "the file is not a photo of a kind that is supported";
    case Exiv2::kerUnsupportedImageType:
    case Exiv2::kerFunctionNotSupported:
        return "this kind of file is not supported";
    case Exiv2::kerWritingImageFormatUnsupported:
    case Exiv2::kerInvalidSettingForImage:
        return "changing this kind of file is not supported";
    case Exiv2::kerDataSourceOpenFailed:
    case Exiv2::kerFileOpenFailed:
    case Exiv2::kerFailedToMapFileForReadWrite:
        return "the photo could not be opened";
    case Exiv2::kerFileRenameFailed:
    case Exiv2::kerTransferFailed:
    case Exiv2::kerMemoryTransferFailed:
        return "the photo could not be written";
    case Exiv2::kerTooLargeJpegSegment:
        return "its metadata would not fit a JPEG file, which holds at most 64 KB of each kind";
    case Exiv2::kerInvalidIccProfile:
        return "its colour profile is damaged";
    case Exiv2::kerNoNamespaceInfoForXmpPrefix:
    case Exiv2::kerNoPrefixForNamespace:
    case Exiv2::kerUnhandledXmpdatum:
    case Exiv2::kerUnhandledXmpNode:
    case Exiv2::kerXMPToolkitError:
    case Exiv2::kerDecodeLangAltPropertyFailed:
    case Exiv2::kerDecodeLangAltQualifierFailed:
    case Exiv2::kerEncodeLangAltPropertyFailed:
    case Exiv2::kerPropertyNameIdentificationFailed:
    case Exiv2::kerSchemaNamespaceNotRegistered:
    case Exiv2::kerNoNamespaceForPrefix:
    case Exiv2::kerAliasesNotSupported:
    case Exiv2::kerInvalidXmpText:
    case Exiv2::kerInvalidKeyXmpValue:
    case Exiv2::kerInvalidXMP:
    case Exiv2::kerInvalidLangAltValue:
        return "its XMP is damaged";
    case Exiv2::kerInvalidDataset:
    case Exiv2::kerInvalidRecord:
    case Exiv2::kerInvalidKey:
    case Exiv2::kerInvalidTag:
    case Exiv2::kerInvalidIfdId:
    case Exiv2::kerValueNotSet:
    // A general or failed call counts as a failure while writing; because the write was checked,
    // the file is said to be left as it was.
    case Exiv2::kerGeneralError:
    case Exiv2::kerCallFailed:
        return "something went wrong while its values were written, so it was left as it was";
    default:
        // A structure that does not read: a size, an offset, a count, a
        // type or a date of no sense, a picture that ends too soon.
        return "the file is damaged";
    }
}

bool startsWith(const std::string &text, const char *prefix)
{
    // Since rfind starts its search at position 0, it can only find the prefix right at the start,
    // so this tests whether the text starts with the prefix.
    return text.rfind(prefix, 0) == 0;
}

} // namespace

// The library error carries the words together with their detail for the console, while m_words
// keeps the words alone, which is what failureWords shows the user.
WordedError::WordedError(const std::string &words, const std::string &detail)
    : Exiv2::Error(Exiv2::kerErrorMessage, consoleText(words, detail))
    , m_words(words)
{ }

WordedError::WordedError(const FolderFault &fault, const std::string &detail)
    : WordedError(folderFaultWords(fault).toStdString(), detail)
{
    // Keeping the fault here lets folderFaultOf hand it back from the caught error.
    m_fault = fault;
}

void failInWords(const std::string &words, const std::string &detail)
{
    throw WordedError(words, detail);
}

QString failureWords(const Exiv2::AnyError &error)
{
    // The order is this: words given by this code first, then a message error's own text decoded
    // as a file name would be, and only then a meaning looked up by the code.
    if (const auto *worded = dynamic_cast<const WordedError *>(&error))
        return QString::fromStdString(worded->words());
    if (error.code() == Exiv2::kerErrorMessage)
        return QFile::decodeName(error.what());
    return QString::fromLatin1(meaningOf(error.code()));
}

std::optional<FolderFault> folderFaultOf(const Exiv2::AnyError &error)
{
    // Only a WordedError can carry a folder fault.
    if (const auto *worded = dynamic_cast<const WordedError *>(&error))
        return worded->folderFault();
    return std::nullopt;
}

QString readableName(const std::string &key)
{
    const auto quoted
        = [](const std::string &title) { return QStringLiteral("“%1”").arg(QString::fromStdString(title)); };
    // A key the library refuses throws, and that falls to the general phrase at the end.
    try {
        if (startsWith(key, "Exif.")) {
            const Exiv2::ExifKey exif(key);
            const std::string group = exif.groupName();
            // Preview groups are named before the thumbnail and the tag labels, so none of their
            // tags is shown by its own label.
            if (group.find("Preview") != std::string::npos)
                return QStringLiteral("the camera's preview");
            if (group == "Thumbnail")
                return QStringLiteral("the thumbnail");
            // Groups of maker notes are named as the camera's own data.
            const bool camera = Exiv2::ExifTags::isMakerGroup(group) || group == "MakerNote";
            const std::string title = exif.tagLabel();
            // A pointer from one part of the Exif to another.
            if (title.find("IFD") != std::string::npos)
                return camera ? QStringLiteral("a link between the parts of the camera's own data")
                              : QStringLiteral("a link between the parts of its Exif");
            // An empty label, or a name the library builds from the tag's number, gives no title
            // to show.
            if (title.empty() || startsWith(exif.tagName(), "0x"))
                return camera ? QStringLiteral("an unnamed value of the camera's own data")
                              : QStringLiteral("an unnamed Exif value");
            return camera ? QStringLiteral("the camera's %1").arg(quoted(title)) : quoted(title);
        }
        if (startsWith(key, "Iptc.")) {
            const Exiv2::IptcKey iptc(key);
            const std::string title = Exiv2::IptcDataSets::dataSetTitle(iptc.tag(), iptc.record());
            // An IPTC dataset without a title, or one titled only by its number, is named
            // generically.
            return title.empty() || startsWith(title, "0x")
                ? QStringLiteral("an IPTC value")
                : QStringLiteral("the IPTC %1").arg(quoted(title));
        }
        if (startsWith(key, "Xmp.")) {
            // The library's table of namespaces grows while another thread
            // parses.
            const std::lock_guard lock(platform::XmpToolkit::mutex());
            const Exiv2::XmpKey xmp(key);
            const std::string title = xmp.tagLabel();
            // An XMP property without a label is shown by its tag name.
            return QStringLiteral("the XMP %1").arg(quoted(title.empty() ? xmp.tagName() : title));
        }
    } catch (const Exiv2::AnyError &) { }
    return QStringLiteral("a value of its metadata");
}

} // namespace engine::bridge
