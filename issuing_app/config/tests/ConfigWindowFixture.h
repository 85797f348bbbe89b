#pragma once
// A configuration window over CONFIG.INI in a temporary <root>/EXE folder,
// with every message box written to a file instead of the screen.
#include "CodePage.h"
#include "RadioGroup.h"
#include "UCommon.h"
#include "UConfig.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class QComboBox;
class QLineEdit;

class ConfigWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads CONFIG.INI into a new gIni and opens a new window on it.
    TFConfig& open();

    QString program() const { return root.path() + "/EXE/PELKORA.exe"; }
    QString iniPath() const { return root.path() + "/EXE/CONFIG.INI"; }
    void writeIni(const QString& text) const;
    QByteArray iniBytes() const;
    QString iniText() const { return cp949::decode(iniBytes()); }
    // A CONFIG.INI with every key, and values that no default table gives.
    static QString sampleIni();

    // The boxes shown so far, one "<kind>\t<title>\t<text>" each.
    QStringList boxes() const;
    void clearBoxes() const;

    // What the operator does: replaces an edit's text by typing, or picks a
    // list item.
    static void type(QLineEdit* edit, const QString& text);
    static void pick(QComboBox* list, int index);

    static QString u(const char* utf8) { return QString::fromUtf8(utf8); }

    QTemporaryDir root;
    std::unique_ptr<TiniOption> ini;
    std::unique_ptr<TFConfig> window;
};
