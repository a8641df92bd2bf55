// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FormFields.h"

#include "common/Localization.h"
#include "engine/MetadataTag.h"

#include <algorithm>

namespace {

// Looks up the row's label text in the current language, so the comparisons built on it below
// depend on the language in use.
QString labelText(const FormFieldInfo &row)
{
    return localizedString(row.labelKey);
}

// The family of a key as a user knows it.
QString familyOf(std::string_view key)
{
    // The prefixes are tested in this order, and any key matching none of them is reported as XMP.
    // That covers every other "Xmp." namespace and any other prefix too.
    if (key.starts_with("Exif."))
        return QStringLiteral("Exif");
    if (key.starts_with("Iptc."))
        return QStringLiteral("IPTC");
    if (key.starts_with("Xmp.photoshop."))
        return QStringLiteral("Photoshop");
    return QStringLiteral("XMP");
}

QString qualified(const QString &name, const QString &family)
{
    // For example, the name "Date" in the family "Exif" becomes "Date (Exif)".
    return QStringLiteral("%1 (%2)").arg(name, family);
}

} // namespace

QString formFieldName(MetadataField field)
{
    const FormFieldInfo &row = formField(field);
    const QString name = labelText(row);
    // The family is added only when another form row shows the same localized text. A label unique
    // in one language can therefore be qualified in another. Each call scans every form row.
    const bool shared = std::any_of(formFields.begin(), formFields.end(),
        [&](const FormFieldInfo &other) { return other.field != field && labelText(other) == name; });
    return shared ? qualified(name, familyOf(fieldInfo(field).key)) : name;
}

std::optional<QString> formNameOfKey(const QString &key)
{
    const QByteArray bytes = key.toLatin1();
    const std::string_view wanted(bytes.constData(), std::size_t(bytes.size()));
    // The scan is linear over all tag keys. A key that is not in the list, or whose text is not
    // plain Latin-1, finds no tag.
    const auto found = std::find(metadataTagKeys.begin(), metadataTagKeys.end(), wanted);
    if (found == metadataTagKeys.end())
        return std::nullopt;
    // The tag's value is the key's position in metadataTagKeys, so the enum and that list must
    // stay in the same order.
    const auto tag = MetadataTag(found - metadataTagKeys.begin());
    if (const std::optional<MetadataField> field = fieldOfTag(tag))
        return formFieldName(*field);
    // The IPTC's date and time of creation are the date taken to readers,
    // whichever of the form's dates wrote them.
    const bool created
        = wanted == "Iptc.Application2.DateCreated" || wanted == "Iptc.Application2.TimeCreated";
    // A tag without a form field is named after one of the form's dates, qualified by its family.
    // "Iptc.Application2.TimeCreated" gives the original-date label plus " (IPTC)", and any other
    // such tag gives the creation-date label.
    return qualified(
        labelText(formField(created ? MetadataField::originalDate : MetadataField::creationDate)),
        familyOf(wanted));
}

QString formOutletName(const FormFieldInfo &row, FormOutlet outlet)
{
    // The starting value covers an outlet that matches none of the cases below.
    const char *prefix = "lbl";
    switch (outlet) {
    case FormOutlet::Label:
        prefix = "lbl";
        break;
    case FormOutlet::Box:
        prefix = "box";
        break;
    case FormOutlet::Button:
        prefix = "btn";
        break;
    case FormOutlet::Control:
        // A text view gets "txtView", any pop-up control gets "popUp", and every other control
        // gets "txtField".
        prefix = row.control == FormControl::TextView ? "txtView"
            : isPopUp(row.control)                    ? "popUp"
                                                      : "txtField";
        break;
    }
    // The stem is appended with its explicit length, so it need not end in a null. For example,
    // "box" followed by the stem.
    return QLatin1String(prefix) + QLatin1String(row.stem.data(), qsizetype(row.stem.size()));
}
