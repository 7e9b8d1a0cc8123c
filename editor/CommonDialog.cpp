/*
 * Turns the '|'-separated filter into Qt's form and runs the open dialog, storing a chosen name as
 * file-layer bytes.
 */
#include "editor/CommonDialog.h"

#include "common/FileNames.h"
#include "common/Modals.h"

#include <QStringList>

namespace editor {

using common::Modals;

QString CommonDialog::qtNameFilter() const {
    const QStringList parts = filter_.split(QLatin1Char('|'));
    QStringList filters;
    // Takes whole pairs only, so a trailing odd part is dropped: "a|b|c" gives "a (b)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    return filters.join(QStringLiteral(";;"));
}

void CommonDialog::showOpen() {
    // Only a returned choice replaces fileName_; otherwise the old name stays.
    if (const auto chosen =
            modals_.chooseOpenFile(owner_, qtNameFilter(), filenames::shown(fileName_)))
        fileName_ = filenames::bytesOf(*chosen);
}

} // namespace editor
