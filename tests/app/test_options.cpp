// The analysis options dialog: its layout, the settings it reads and writes
// in section "RunOpt", and what its close box keeps.
#include "app/frmOptionsRun.h"
#include "platform/settings/UserSettings.h"
#include "engine/core/GlobalVar.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <set>
#include <string>

namespace {

struct Box {
    const char* name;
    const char* key;
    const char* caption;
    const char* frame;
    bool* flag;
};

// Every box with its settings key, caption and frame.
const Box kBoxes[] = {
    {"ChkPartF", "PartF", "Partial Feeding", "Frame1", &GlobalVar::OptPartF},
    {"ChkPartH", "PartH", "Partial Host", "Frame1", &GlobalVar::OptPartH},
    {"ChkTotD", "TotDep", "Total Dependency", "Frame1", &GlobalVar::OptTotDep},
    {"ChkTotC", "TotCon", "Total Contribution", "Frame1", &GlobalVar::OptTotCon},
    {"ChkInp", "Inp", "Input Analysis", "Frame2", &GlobalVar::OptInp},
    {"ChkOut", "Outp", "Output Analysis", "Frame2", &GlobalVar::OptOutp},
    {"ChkCycCount", "CycCount", "Only Count Cycles ", "Frame3", &GlobalVar::OptCycCount},
    {"ChkComplete", "CycComp", "Complete Cycle Analysis", "Frame3", &GlobalVar::OptCycComp},
    {"ChkInfo", "Info", "Information Indices", "Frame4", &GlobalVar::OptInfo},
    {"ChkTropic", "Lin", "Trophic Aggregations", "Frame5", &GlobalVar::OptLin},
};

QSettings settings() { return zefo::userSettings(QStringLiteral("Zefo")); }

QString stored(const char* key) {
    return settings().value(QStringLiteral("RunOpt/") + QLatin1String(key)).toString();
}

QCheckBox* box(frmOptionsRun& dlg, const char* name) {
    auto* b = dlg.findChild<QCheckBox*>(QLatin1String(name));
    if (!b) qFatal("no check box %s", name);
    return b;
}

void start(frmOptionsRun& dlg) { dlg.findChild<QPushButton*>(QStringLiteral("cmdStartAn"))->click(); }

}  // namespace

class TestOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    }
    void init() {
        settings().remove(QStringLiteral("RunOpt"));
        GlobalVar::Reset();
    }

    // Caption, size in twips, no owner, modal, the frames in their columns,
    // every box in its frame with its caption, the start button bottom right
    // and no other button.
    void layout() {
        frmOptionsRun dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Select "));
        QVERIFY(dlg.parentWidget() == nullptr);
        QVERIFY(dlg.isModal());
        const double dpi = dlg.logicalDpiX();
        QCOMPARE(dlg.size(), QSize(qRound(5100 * dpi / 1440), qRound(3435 * dpi / 1440)));

        const std::map<QString, QString> captions{{"Frame1", "Structure Analysis"},
                                                  {"Frame2", "I/O Analysis"},
                                                  {"Frame3", "Cycle Analysis"},
                                                  {"Frame4", "Information Indices"},
                                                  {"Frame5", "Lindeman Trophic"}};
        std::map<QString, QRect> frame;
        for (const auto& [name, caption] : captions) {
            auto* f = dlg.findChild<QGroupBox*>(name);
            QVERIFY2(f, qPrintable(name));
            QCOMPARE(f->title(), caption);
            frame[name] = f->geometry();
        }
        // Left column Frame1 above Frame2; right column Frame3, 4, 5 from the top.
        QCOMPARE(frame["Frame1"].left(), frame["Frame2"].left());
        QVERIFY(frame["Frame1"].bottom() < frame["Frame2"].top());
        for (const char* f : {"Frame3", "Frame4", "Frame5"}) {
            QCOMPARE(frame[f].left(), frame["Frame3"].left());
            QVERIFY(frame[f].left() > frame["Frame1"].right());
        }
        QVERIFY(frame["Frame3"].bottom() < frame["Frame4"].top());
        QVERIFY(frame["Frame4"].bottom() < frame["Frame5"].top());
        for (const auto& [name, r] : frame) QVERIFY(dlg.rect().contains(r));

        int lastTop = -1;
        QString lastFrame;
        for (const Box& b : kBoxes) {
            QCheckBox* c = box(dlg, b.name);
            QCOMPARE(c->text(), QString::fromUtf8(b.caption));
            QCOMPARE(c->parentWidget()->objectName(), QLatin1String(b.frame));
            QVERIFY(c->parentWidget()->rect().contains(c->geometry()));
            // Top to bottom in the order of the table within a frame.
            if (lastFrame == QLatin1String(b.frame)) QVERIFY(c->y() > lastTop);
            lastFrame = QLatin1String(b.frame);
            lastTop = c->y();
        }
        QCOMPARE(dlg.findChildren<QCheckBox*>().size(), 10);

        const auto buttons = dlg.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0]->objectName(), QStringLiteral("cmdStartAn"));
        QCOMPARE(buttons[0]->text(), QStringLiteral("&Start Analysis"));
        const QRect button = buttons[0]->geometry();
        QVERIFY(dlg.rect().contains(button));
        QVERIFY(button.left() > frame["Frame1"].right());
        for (const auto& [name, r] : frame) QVERIFY(button.top() > r.bottom());
    }

    // No settings yet: every box is checked and every flag True, and nothing
    // is stored until "&Start Analysis".
    void firstUseAllChecked() {
        frmOptionsRun dlg;
        for (const Box& b : kBoxes) {
            QVERIFY2(box(dlg, b.name)->isChecked(), b.name);
            QVERIFY2(*b.flag, b.name);
        }
        QVERIFY(settings().childKeys().isEmpty());
        QVERIFY(!settings().contains(QStringLiteral("RunOpt/Inp")));
    }

    // A mixed choice goes to the flags and to the settings as "True"/"False",
    // and the next dialog shows it again.
    void roundTrip() {
        const std::set<std::string> off{"ChkPartH", "ChkInp", "ChkCycCount", "ChkTropic"};
        {
            frmOptionsRun dlg;
            for (const Box& b : kBoxes) box(dlg, b.name)->setChecked(!off.count(b.name));
            start(dlg);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        for (const Box& b : kBoxes) {
            const bool on = !off.count(b.name);
            QCOMPARE(*b.flag, on);
            QCOMPARE(stored(b.key), on ? QStringLiteral("True") : QStringLiteral("False"));
        }
        GlobalVar::Reset();
        frmOptionsRun next;
        for (const Box& b : kBoxes) {
            QCOMPARE(box(next, b.name)->isChecked(), !off.count(b.name));
            QCOMPARE(*b.flag, !off.count(b.name));
        }
    }

    // Unchecking every box stores ten "False"; the next dialog shows none checked.
    void everythingUnchecked() {
        {
            frmOptionsRun dlg;
            for (const Box& b : kBoxes) box(dlg, b.name)->setChecked(false);
            start(dlg);
        }
        QSettings s = settings();
        s.beginGroup(QStringLiteral("RunOpt"));
        QCOMPARE(s.childKeys().size(), 10);
        for (const Box& b : kBoxes) {
            QCOMPARE(s.value(QLatin1String(b.key)).toString(), QStringLiteral("False"));
            QVERIFY(!*b.flag);
        }
        frmOptionsRun next;
        for (const Box& b : kBoxes) QVERIFY(!box(next, b.name)->isChecked());
    }

    // The close box: changes in the boxes are lost, the flags keep what the
    // settings gave, nothing is saved.
    void closeBoxKeepsStoredChoice() {
        settings().setValue(QStringLiteral("RunOpt/Lin"), QStringLiteral("False"));
        settings().setValue(QStringLiteral("RunOpt/PartF"), QStringLiteral("False"));
        {
            frmOptionsRun dlg;
            dlg.show();
            for (const Box& b : kBoxes) box(dlg, b.name)->toggle();
            dlg.close();
        }
        for (const Box& b : kBoxes) {
            const bool on = std::string(b.key) != "Lin" && std::string(b.key) != "PartF";
            QCOMPARE(*b.flag, on);
        }
        QSettings s = settings();
        s.beginGroup(QStringLiteral("RunOpt"));
        QCOMPARE(s.childKeys().size(), 2);
        frmOptionsRun next;
        QVERIFY(!box(next, "ChkTropic")->isChecked());
        QVERIFY(!box(next, "ChkPartF")->isChecked());
        QVERIFY(box(next, "ChkInp")->isChecked());
    }

    // A partially checked box counts as not chosen.
    void partiallyCheckedIsFalse() {
        frmOptionsRun dlg;
        QCheckBox* c = box(dlg, "ChkInfo");
        c->setTristate(true);
        c->setCheckState(Qt::PartiallyChecked);
        start(dlg);
        QVERIFY(!GlobalVar::OptInfo);
        QCOMPARE(stored("Info"), QStringLiteral("False"));
        QVERIFY(GlobalVar::OptLin);
    }

    // Stored texts the dialog did not write: only "False" reads as False,
    // anything else as True, and the dialog still opens.
    void storedTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("flag");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("False") << "False" << false;
        QTest::newRow("lower case false") << "false" << false;
        QTest::newRow("number") << "0" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("garbage") << "perhaps" << true;
    }
    void storedTexts() {
        QFETCH(QString, text);
        QFETCH(bool, flag);
        settings().setValue(QStringLiteral("RunOpt/CycComp"), text);
        frmOptionsRun dlg;
        QCOMPARE(GlobalVar::OptCycComp, flag);
        QCOMPARE(box(dlg, "ChkComplete")->isChecked(), flag);
    }

private:
    QTemporaryDir dir_;
};

QTEST_MAIN(TestOptions)
#include "test_options.moc"
