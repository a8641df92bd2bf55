// SPDX-License-Identifier: GPL-3.0-or-later
// Writes and cleans copies of the given photos as the batch does, each step
// on a fresh copy: each date rule alone (the date taken, the date digitized
// and the modify date an hour later, and set), thirteen values at once,
// each group cleaned, then all. Says for each photo which steps left it as
// it was, and why: the count of photos a write leaves, to set beside what
// another writer refuses. With CALVORN_TRIAL_KEEP it keeps each step's
// written copy, and a list of what each step did and what the result
// screen would say of it, for a second reader to compare with the original.

#include "batch/FileValues.h"
#include "batch/ShortfallText.h"
#include "common/Localization.h"
#include "engine/Metadata.h"
#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <array>
#include <functional>
#include <optional>

namespace {

const QDateTime chosenDate(QDate(2020, 7, 1), QTime(12, 0), Qt::UTC);

// What the form's record holds for the thirteen values.
void setValues(Metadata &edited)
{
    const auto text = [&](MetadataField field, const char *value) {
        edited.setValue(field, QString::fromUtf8(value));
        edited.setEdited(field, true);
    };
    text(MetadataField::artist, "Ada Lovelace");
    text(MetadataField::imageDescription, "A new description");
    text(MetadataField::copyright, "A new copyright");
    text(MetadataField::userComment, "A new comment");
    text(MetadataField::city, "Zürich");
    text(MetadataField::keywords, "\"Smith, John\", Alps");
    text(MetadataField::headline, "A new headline");
    text(MetadataField::lensModel, "50mm f/1.8");
    text(MetadataField::serialNumber, "SN-4242");
    edited.setValue(MetadataField::orientation, qint64(6));
    edited.setEdited(MetadataField::orientation, true);
    edited.setValue(MetadataField::iso, qint64(800));
    edited.setEdited(MetadataField::iso, true);
    const std::pair<MetadataField, double> position[]
        = { { MetadataField::gpsLatitude, 48.8584 }, { MetadataField::gpsLongitude, 2.2945 } };
    for (const auto &[field, degrees] : position) {
        edited.setValue(field, degrees);
        edited.setEdited(field, true);
    }
    text(MetadataField::gpsLatitudeRef, "N");
    text(MetadataField::gpsLongitudeRef, "E");
    edited.setEdited(MetadataField::createDateXMP, true);
    edited.setDateTime(DateRule::createDateXMP, [] {
        auto rule = std::make_shared<DateTime>();
        rule->isSelectDate = true;
        rule->selectDate = chosenDate;
        return rule;
    }());
}

// One date rule alone: an hour later, or set.
void setDateRule(Metadata &edited, DateRule which, bool hourLater)
{
    edited.setEdited(dateRules[std::size_t(which)].field, true);
    auto rule = std::make_shared<DateTime>();
    if (hourLater) {
        rule->isIDOriginalTime = true;
        rule->hourIDOriginalTime = 1;
    } else {
        rule->isSelectDate = true;
        rule->selectDate = chosenDate;
    }
    edited.setDateTime(which, rule);
}

struct Step
{
    const char *name;
    // What the form holds, for a write; none for a clean.
    std::function<void(Metadata &)> edit;
    std::array<bool, 6> clean {};
};

const Step steps[] = {
    { "date taken later", [](Metadata &m) { setDateRule(m, DateRule::originalDate, true); } },
    { "date taken set", [](Metadata &m) { setDateRule(m, DateRule::originalDate, false); } },
    { "date digitized later", [](Metadata &m) { setDateRule(m, DateRule::createDate, true); } },
    { "date digitized set", [](Metadata &m) { setDateRule(m, DateRule::createDate, false); } },
    { "modify date later", [](Metadata &m) { setDateRule(m, DateRule::modifyDate, true); } },
    { "modify date set", [](Metadata &m) { setDateRule(m, DateRule::modifyDate, false); } },
    { "values", setValues },
    { "clean exif", {}, { true, false, false, false, false, false } },
    { "clean orientation", {}, { false, true, false, false, false, false } },
    { "clean gps", {}, { false, false, true, false, false, false } },
    { "clean comment", {}, { false, false, false, true, false, false } },
    { "clean iptc", {}, { false, false, false, false, true, false } },
    { "clean xmp", {}, { false, false, false, false, false, true } },
    { "clean all", {}, { true, true, true, true, true, true } },
};

// As the batch does: the values from the edited record and the file's own
// dates, as the grid read them.
bool run(const MetadataOperation &operation, const Step &step, const QString &path, Shortfalls *shortfalls)
{
    const std::array<bool, 6> &c = step.clean;
    if (step.edit) {
        Metadata edited;
        step.edit(edited);
        const Metadata own = Metadata::fromFile(path);
        return operation.setMetadata(path, metadataDictionary(edited, &own), false, {}, shortfalls);
    }
    return operation.clearMetadata(path, c[0], c[1], c[2], c[3], c[4], c[5], {}, shortfalls);
}

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The result screen's lines are made of the dictionary's texts.
    loadLocalizationDictionary();
    const MetadataOperation operation(engine::check::refusal);
    QTemporaryDir folder;
    // Where the written copies stay, a folder per step, for a second reader,
    // when it is given, with steps.tsv beside them: photo, step, outcome
    // ("done", "left" as it was, "failed"), then each line the result screen
    // shows, or the failure.
    const QString keep = qEnvironmentVariable("CALVORN_TRIAL_KEEP");
    QFile account(keep.isEmpty() ? QString() : QDir(keep).filePath(QStringLiteral("steps.tsv")));
    if (!keep.isEmpty() && (!QDir().mkpath(keep) || !account.open(QIODevice::WriteOnly | QIODevice::Text)))
        return 1;
    QTextStream accountText(&account);
    QTextStream out(stdout);
    int photos = 0;
    int left = 0;
    for (int i = 1; i < argc; ++i) {
        const QString original = QString::fromLocal8Bit(argv[i]);
        const QString fileName = QFileInfo(original).fileName();
        ++photos;
        QStringList failed;
        for (const Step &step : steps) {
            const QLatin1String name(step.name);
            const QString copy = folder.filePath(fileName);
            QFile::remove(copy);
            QFile::copy(original, copy);
            QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            Shortfalls shortfalls;
            const bool done = run(operation, step, copy, &shortfalls);
            QStringList said
                = done ? shortfallLines(shortfalls) : QStringList { MetadataOperation::lastFailure() };
            if (!done)
                failed << QStringLiteral("%1: %2").arg(name, MetadataOperation::lastFailure());
            else if (!keep.isEmpty() && QDir(keep).mkpath(name))
                QFile::copy(copy, QDir(keep).filePath(name + QLatin1Char('/') + fileName));
            if (account.isOpen()) {
                const char *outcome = !done                ? "failed"
                    : MetadataOperation::lastLeftAsItWas() ? "left"
                                                           : "done";
                for (QString &line : said)
                    line = oneLine(line);
                accountText << fileName << '\t' << name << '\t' << outcome;
                for (const QString &line : said)
                    accountText << '\t' << line;
                accountText << '\n';
            }
        }
        if (!failed.isEmpty()) {
            ++left;
            out << original << "\n    " << failed.join(QStringLiteral("\n    ")) << "\n";
        }
        out.flush();
    }
    out << left << " of " << photos << " photos left by at least one write\n";
    return 0;
}
