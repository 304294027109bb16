#include "app/dlgCommonDialog.h"

#include <QFileDialog>
#include <QStringList>

dlgCommonDialog::dlgCommonDialog(QWidget* parent) : parent_(parent) {}

std::optional<QString> dlgCommonDialog::ShowOpen(const QString& title, const QString& filter) {
    return show(Mode::Open, title, filter);
}

std::optional<QString> dlgCommonDialog::ShowSave(const QString& title, const QString& filter) {
    return show(Mode::Save, title, filter);
}

QString dlgCommonDialog::QtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        // The description usually names its patterns already.
        out << (description.contains(u'(') ? description : description + QStringLiteral(" (") + patterns + u')');
    }
    if (parts.size() % 2 == 1 && !parts.back().isEmpty()) out << parts.back();
    return out.join(QStringLiteral(";;"));
}

std::optional<QString> dlgCommonDialog::show(Mode mode, const QString& title, const QString& filter) {
    const Request request{mode, title, QtFilter(filter), fileName_};
    std::optional<QString> chosen;
    if (chooser_) {
        chosen = chooser_(request);
    } else {
        // The save dialog adds no extension. It asks before an existing file
        // is replaced: the run copies its template over the chosen file, and
        // the name it proposes first is the network workbook just opened.
        QFileDialog dialog(parent_, request.title, QString(), request.filter);
        dialog.setAcceptMode(mode == Mode::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(mode == Mode::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (chosen && !chosen->isEmpty()) fileName_ = *chosen;
    return chosen;
}
