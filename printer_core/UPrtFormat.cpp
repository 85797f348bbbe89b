#include "UPrtFormat.h"

#include "Errors.h"
#include "UCommon.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

namespace {

// Print_Kind's low byte: 1 is the B-SA4T, whose layout commands differ.
constexpr int PRINT_KIND_B_SA4T = 1;
constexpr int SENSOR_TRANSMISSIVE = 0;
constexpr int SENSOR_REFLECTIVE = 1;

QString paddedNumber(qint64 value, int width) {
    return LPadStr(QString::number(value), u'0', width);
}

// A signed number as the commands write it: its own sign, then the padded
// absolute value.
QString signedNumber(int value, int width) {
    return (value < 0 ? QStringLiteral("-") : QStringLiteral("+")) + paddedNumber(qAbs(qint64(value)), width);
}

// A coordinate or label size: padded to 4, without a separate sign.
QString coordinate(qint64 value) {
    return paddedNumber(value, 4);
}

QString command(const QString& body) {
    return u'{' + body + QStringLiteral("|}");
}

// Characters that end, split or disturb a printer command.
bool breaksCommand(QChar c) {
    return c == u'{' || c == u'|' || c == u'}' || c.category() == QChar::Other_Control;
}

// Values that reach a command unconverted come from the database, a
// spreadsheet or the settings; one holding a command character would inject
// printer commands.
void requireCommandSafe(const QString& value, const char* fieldName) {
    if (!IsCommandSafe(value))
        throw EAppError(commandUnsafeMessage(QLatin1String(fieldName)));
}

// The digit of the issue command that names the sensor in use; none for a
// sensor the printer does not know, which gets no issue command at all.
std::optional<QChar> issueSensorDigit() {
    switch (gIni->FConfigInfo.Sensor_Type & 0xFF) {
    case SENSOR_TRANSMISSIVE:
        return u'2';
    case SENSOR_REFLECTIVE:
        return u'4';
    default:
        return std::nullopt;
    }
}

void requireRfidInputsSafe(int iMode, const RLabelInfo& iInfo, const QString& iEPC) {
    if (iMode == ISSUE_MODE_REAL)
        requireCommandSafe(iInfo.PC_Lock, "PC_Lock");
    requireCommandSafe(iEPC, "EPC");
    if (issueSensorDigit())
        requireCommandSafe(gIni->FConfigInfo.Print_Speed, "Print_Speed");
}

bool printerIsB_SA4T() {
    return (gIni->FConfigInfo.Print_Kind & 0xFF) == PRINT_KIND_B_SA4T;
}

// Text formats: the ones with H print data as they are, the ones with 51 print
// texts converted to the printer's two-byte font.
const QString FMT_H8 = QStringLiteral("08,08,H,00,B");
const QString FMT_H7 = QStringLiteral("07,07,H,00,B");
const QString FMT_H7_LOW = QStringLiteral("07,07,H,-02,00,B");
const QString FMT_51_01 = QStringLiteral("2,2,51,-01,00,B");
const QString FMT_51_03 = QStringLiteral("2,2,51,-03,00,B");
const QString FMT_51_04 = QStringLiteral("2,2,51,-04,00,B");
const QString FMT_51_06 = QStringLiteral("2,2,51,-06,00,B");
const QString FMT_51_LARGE = QStringLiteral("3,3,51,-01,00,B");
const QString FMT_51_FOOTER = QStringLiteral("15,15,51,-06,00,B");

enum class Stroke { Box, Line2, Line3 };

// Writes layout commands at offsets from the configured print position, in
// the variant of the printer model.
class LayoutWriter {
public:
    LayoutWriter()
        : mX(gIni->FConfigInfo.Print_XPos), mY(gIni->FConfigInfo.Print_YPos), mSa4t(printerIsB_SA4T()) {}

    bool isB_SA4T() const { return mSa4t; }

    void stroke(Stroke kind, int dx1, int dy1, int dx2, int dy2) {
        mText += QStringLiteral("{LC;") + coordinate(mX + dx1) + u',' + coordinate(mY + dy1) + u',' +
                 coordinate(mX + dx2) + u',' + coordinate(mY + dy2) + u',' + closing(kind);
    }

    void field(const char* number, int dx, int dy, const QString& format, const QString& data) {
        const QLatin1String nnn(number);
        mText += QStringLiteral("{PC") + nnn + u';' + coordinate(mX + dx) + u',' + coordinate(mY + dy) +
                 u',' + format +
                 (mSa4t ? QStringLiteral(",J0101,+0000000000|}") : QStringLiteral(",+0000000000|}"));
        mText += QStringLiteral("{RC") + nnn + u';' + data + QStringLiteral("|}");
    }

    // The classification title is the one "2,2,51" field that other models
    // move up instead of down.
    QString classTitleFormat() const { return mSa4t ? FMT_51_01 : QStringLiteral("2,2,51,+01,00,B"); }

    QString& text() { return mText; }

private:
    QString closing(Stroke kind) const {
        switch (kind) {
        case Stroke::Box:
            return mSa4t ? QStringLiteral("1,3,010|}") : QStringLiteral("1,2,010|}");
        case Stroke::Line2:
            return mSa4t ? QStringLiteral("0,4|}") : QStringLiteral("0,2|}");
        case Stroke::Line3:
            return mSa4t ? QStringLiteral("0,4|}") : QStringLiteral("0,3|}");
        }
        return {};
    }

    // Wide enough that an offset added to any configured position stays exact.
    qint64 mX;
    qint64 mY;
    bool mSa4t;
    QString mText;
};

// Starts a tag's command text: the setup commands when asked, and on the
// B-SA4T a clear command before every layout.
void beginTag(LayoutWriter& out, bool bSetup) {
    out.text().reserve(2048);
    if (bSetup)
        out.text() += funMake_SetupCmd();
    if (out.isB_SA4T())
        out.text() += QStringLiteral("{C|}");
}

void writeLabelLayout(LayoutWriter& out, int iMode, const RLabelInfo& info) {
    const RConfigInfo& cfg = gIni->FConfigInfo;
    out.field("015", 70, 50, FMT_H8, info.Notice);
    out.field("001", 65, 92, FMT_51_01, ToDoubleByteStr(cfg.Print_TopLine));
    if (iMode == ISSUE_MODE_TEST)
        out.field("016", 625, 85, FMT_51_LARGE, ToDoubleByteStr(QStringLiteral("[테스트 발행]")));
    out.stroke(Stroke::Box, 60, 120, 880, 280);
    out.stroke(Stroke::Line2, 60, 160, 880, 160);
    out.stroke(Stroke::Line2, 60, 200, 880, 200);
    out.stroke(Stroke::Line2, 60, 240, 880, 240);
    out.stroke(Stroke::Line3, 180, 120, 180, 280);
    out.stroke(Stroke::Line2, 520, 120, 520, 200);
    out.stroke(Stroke::Line3, 700, 120, 700, 200);
    out.field("002", 70, 130, out.classTitleFormat(), ToDoubleByteStr(QStringLiteral("분류번호")));
    out.field("003", 190, 150, FMT_H7, info.Cat_No);
    out.field("004", 530, 130, FMT_51_03, ToDoubleByteStr(QStringLiteral("구입(납품)단가")));
    // The amount is right-aligned: it ends at the same place whatever its length.
    out.field("005", 860 - 12 * int(info.Chg_Amt.size()), 150, FMT_H7, info.Chg_Amt);
    out.field("006", 70, 170, FMT_51_01, ToDoubleByteStr(QStringLiteral("물 품 명")));
    out.field("007", 190, 170, FMT_51_04, ToDoubleByteStrN(info.Cat_Name, 26));
    out.field("008", 530, 170, FMT_51_03, ToDoubleByteStr(QStringLiteral("구입(납품)일자")));
    out.field("009", 742, 190, FMT_H7, info.Purc_Ymd);
    out.field("010", 70, 210, FMT_51_01, ToDoubleByteStr(QStringLiteral("규 격 명")));
    out.field("011", 190, 210, FMT_51_03, ToDoubleByteStrN(info.Siz_Name, 86));
    out.field("012", 70, 250, FMT_51_01, ToDoubleByteStr(QStringLiteral("비    고")));
    out.field("013", 190, 270, FMT_H7_LOW, info.Notice);
    out.field(
        "014", 665, 285, FMT_51_FOOTER,
        ToDoubleByteStr(QStringLiteral("이 물품은 ") + info.Organ_Name + QStringLiteral(" 자산 입니다 ")));
}

void writeHangTagLayout(LayoutWriter& out, int iMode, const RLabelInfo& info) {
    out.stroke(Stroke::Box, 235, 0, 685, 200);
    out.stroke(Stroke::Line2, 235, 40, 685, 40);
    out.stroke(Stroke::Line2, 235, 80, 685, 80);
    out.stroke(Stroke::Line2, 235, 120, 685, 120);
    out.stroke(Stroke::Line2, 235, 160, 685, 160);
    out.stroke(Stroke::Line3, 395, 0, 395, 200);
    out.field("002", 240, 10, out.classTitleFormat(), ToDoubleByteStr(QStringLiteral("분 류 번 호")));
    out.field("003", 405, 30, FMT_H7, info.Cat_No);
    out.field("004", 240, 50, FMT_51_06, ToDoubleByteStr(QStringLiteral("취 득 일 자")));
    out.field("005", 407, 70, FMT_H7, info.Purc_Ymd);
    out.field("006", 240, 90, FMT_51_01, ToDoubleByteStr(QStringLiteral("규  격  명")));
    out.field("007", 405, 90, FMT_51_03, ToDoubleByteStrN(info.Siz_Name, 26));
    out.field("008", 240, 130, FMT_51_01, ToDoubleByteStr(QStringLiteral("비      고")));
    if (iMode == ISSUE_MODE_TEST)
        out.field("016", 405, 130, FMT_51_03, ToDoubleByteStr(QStringLiteral("테스트발행")));
    out.field("009", 405, 150, FMT_H7_LOW, info.Notice);
    out.field("010", 240, 170, FMT_51_01, ToDoubleByteStr(QStringLiteral("구입일련번호")));
    out.field("011", 405, 190, FMT_H7, info.Purc_SeqNo);
}

// The fields a form prints unconverted, with their names for the error.
using RawFields = std::initializer_list<std::pair<QString RLabelInfo::*, const char*>>;
using LayoutFunction = void (*)(LayoutWriter&, int, const RLabelInfo&);

// Checks every value that goes into the text unconverted before anything is
// built, then assembles setup, layout and RFID commands.
QString buildTagText(LayoutFunction writeLayout, RawFields rawFields, int iMode, const RLabelInfo& info,
                     const QString& iEPC, bool bSetup) {
    for (const auto& [field, name] : rawFields)
        requireCommandSafe(info.*field, name);
    requireRfidInputsSafe(iMode, info, iEPC);
    LayoutWriter out;
    beginTag(out, bSetup);
    writeLayout(out, iMode, info);
    out.text() += funMake_RfidCmd(iMode, info, iEPC);
    return std::move(out.text());
}

} // namespace

bool IsCommandSafe(const QString& value) {
    return std::none_of(value.begin(), value.end(), breaksCommand);
}

QString commandUnsafeMessage(const QString& valueName) {
    return valueName + QStringLiteral(" 값에 프린터 명령에 쓸 수 없는 문자({, |, } 또는 제어 문자)가 있어 태그를 만들 수 "
                                      "없습니다.");
}

QString funMake_SetupCmd() {
    const RConfigInfo& cfg = gIni->FConfigInfo;
    return QStringLiteral("{AX;+000,+000,+00|}") +
           command(QStringLiteral("AY;") + signedNumber(cfg.Print_Density, 2) + QStringLiteral(",0")) +
           QStringLiteral("{C|}") +
           command(QStringLiteral("@003;") + signedNumber(cfg.Feeding, 4) + QStringLiteral(",0")) +
           command(u'D' + coordinate(cfg.Label_TotalHeight) + u',' + coordinate(cfg.Label_Width) + u',' +
                   coordinate(cfg.Label_Height));
}

QString funMake_RfidCmd(int iMode, RLabelInfo iInfo, const QString& iEPC) {
    requireRfidInputsSafe(iMode, iInfo, iEPC);
    const RConfigInfo& cfg = gIni->FConfigInfo;
    const QString lockCode = iMode == ISSUE_MODE_REAL ? iInfo.PC_Lock : QStringLiteral("L00");
    QString result = command(QStringLiteral("XB01;0000,0000,r,T24,G2,") + lockCode + QStringLiteral(",B01")) +
                     command(QStringLiteral("RB01;") + iEPC);
    // One label; the digit after "000" names the sensor.
    if (const auto sensorDigit = issueSensorDigit())
        result += command(QStringLiteral("XS;I,0001,000") + *sensorDigit + u'C' + cfg.Print_Speed +
                          QStringLiteral("101"));
    return result;
}

QString funMake_LabelCmd(int iMode, RLabelInfo iInfo, const QString& iEPC, bool bSetup) {
    return buildTagText(writeLabelLayout,
                        {{&RLabelInfo::Notice, "Notice"},
                         {&RLabelInfo::Cat_No, "Cat_No"},
                         {&RLabelInfo::Chg_Amt, "Chg_Amt"},
                         {&RLabelInfo::Purc_Ymd, "Purc_Ymd"}},
                        iMode, iInfo, iEPC, bSetup);
}

QString funMake_HangTagCmd(int iMode, RLabelInfo iInfo, const QString& iEPC, bool bSetup) {
    return buildTagText(writeHangTagLayout,
                        {{&RLabelInfo::Cat_No, "Cat_No"},
                         {&RLabelInfo::Purc_Ymd, "Purc_Ymd"},
                         {&RLabelInfo::Notice, "Notice"},
                         {&RLabelInfo::Purc_SeqNo, "Purc_SeqNo"}},
                        iMode, iInfo, iEPC, bSetup);
}
