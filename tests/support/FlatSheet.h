// Test helper: the formatting of one cell of a saved workbook, read from
// the flat OpenDocument form that a separate headless LibreOffice converts
// it to, so that tests can check what the spreadsheet interface cannot read
// back (borders, font colours).
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace zefo::test {

// The workbook as flat OpenDocument XML; empty when the conversion fails.
inline QString flatSheetXml(const QString& workbook) {
    QTemporaryDir dir;
    if (!dir.isValid()) return {};
    QProcess soffice;
    soffice.start("/usr/bin/soffice",
                  {"--headless", "--norestore", "--nolockcheck",
                   "-env:UserInstallation=file://" + dir.filePath("profile"), "--convert-to", "fods",
                   "--outdir", dir.path(), workbook});
    if (!soffice.waitForFinished(120000) || soffice.exitCode() != 0) return {};
    QFile flat(dir.filePath(QFileInfo(workbook).completeBaseName() + ".fods"));
    if (!flat.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(flat.readAll());
}

// The properties of the cell style at (row, col) (from 1) of the named
// sheet, as "name=value;" pairs (fo:color=#ff0000;fo:border-bottom=...;).
// Empty when the cell has no style of its own or its column's.
inline QString cellStyleProperties(const QString& xml, const QString& sheetName, int row, int col) {
    QHash<QString, QString> styles;  // cell style name -> its properties
    QXmlStreamReader x(xml);
    QString current;
    QString found;
    QString columnStyles[1025];
    bool inSheet = false;
    int r = 0, c = 0, columns = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.qualifiedName() == u"style:style") current.clear();
        if (x.isEndElement() && x.qualifiedName() == u"table:table") inSheet = false;
        if (!x.isStartElement()) continue;
        const auto a = x.attributes();
        const auto name = x.qualifiedName();
        if (name == u"style:style" && a.value("style:family") == u"table-cell") {
            current = a.value("style:name").toString();
            styles[current];
        } else if (!current.isEmpty() &&
                   (name == u"style:table-cell-properties" || name == u"style:text-properties")) {
            for (const auto& attr : a)
                styles[current] += attr.qualifiedName().toString() + "=" + attr.value().toString() + ";";
        } else if (name == u"table:table") {
            inSheet = a.value("table:name") == sheetName;
            r = c = columns = 0;
        } else if (inSheet && name == u"table:table-column") {
            const int repeat = qMax(1, a.value("table:number-columns-repeated").toInt());
            for (int i = 0; i < repeat && columns < 1024; ++i)
                columnStyles[++columns] = a.value("table:default-cell-style-name").toString();
        } else if (inSheet && name == u"table:table-row") {
            const int repeat = qMax(1, a.value("table:number-rows-repeated").toInt());
            if (row > r && row <= r + repeat) r = row;  // the wanted row lies in this run
            else {
                r += repeat;
                x.skipCurrentElement();
                continue;
            }
            c = 0;
        } else if (inSheet && r == row &&
                   (name == u"table:table-cell" || name == u"table:covered-table-cell")) {
            const int repeat = qMax(1, a.value("table:number-columns-repeated").toInt());
            if (col > c && col <= c + repeat) {
                QString style = a.value("table:style-name").toString();
                if (style.isEmpty() && col <= columns) style = columnStyles[col];
                found = styles.value(style);
                // Styles may follow the content in some files; keep reading.
                if (!found.isEmpty()) return found;
                if (!style.isEmpty()) {
                    // resolve after the whole document has been read
                    found = "@" + style;
                }
            }
            c += repeat;
        }
    }
    if (found.startsWith('@')) return styles.value(found.mid(1));
    return found;
}

}  // namespace zefo::test
