// Time to build the whole command text of one tag, as an issuing run does for
// every ticked row: layout, Korean fields in the printer's two-byte font, RFID
// write and issue commands, and the code page 949 bytes that are sent.
#include "CodePage.h"
#include "UCommon.h"
#include "UPrtFormat.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

namespace {

// Builds the global settings the command builders read through gIni, and one label's fields; the
// Korean category and size names are converted once here, so the timed loop measures only building
// and encoding.
struct TagFixture {
    TagFixture() {
        ini = std::make_unique<TiniOption>(dir.path() + "/EXE/PELKORA.exe");
        // gIni points into ini, which the fixture owns; the destructor clears it so nothing later
        // reads a freed object.
        gIni = ini.get();
        RConfigInfo& cfg = gIni->FConfigInfo;
        cfg.Print_Kind = 0;
        cfg.Print_XPos = 10;
        cfg.Print_YPos = 5;
        cfg.Sensor_Type = 0;
        cfg.Print_Speed = "5";
        cfg.Print_TopLine = QStringLiteral("소중한 국가 자산, 아끼고 바르게 씁시다");

        info.Seq_No = "000000012345";
        info.Tag_HD = "05410D";
        info.Organ_CD = "B5510000";
        info.Expand_CD = "01";
        info.Organ_Name = QStringLiteral("한국자산관리공사 서울지역본부");
        info.Purc_SeqNo = "2016110300123";
        info.Cat_No = "43211503-24125381";
        info.Cat_Name = ToDoubleByteStr(QStringLiteral("노트북컴퓨터 (휴대용)"));
        info.Siz_Name =
            ToDoubleByteStrN(QStringLiteral("LG전자 15U560-GR36K 인텔 i5-6200U 8GB 256GB SSD 15.6인치"), 86);
        info.Chg_Amt = "1,234,567";
        info.Purc_Ymd = "2016-11-03";
        info.Notice = "B55-100-00 000000012345 01 2016110300123";
        info.PC_Lock = "L36";
        info.USER_Lock = "L52";
    }
    ~TagFixture() { gIni = nullptr; }

    QTemporaryDir dir;
    std::unique_ptr<TiniOption> ini;
    RLabelInfo info;
    const QString epc = QStringLiteral("05410D2C9D5430000000000000000000000001");
};

// Build is one of the two command builders registered below, so one benchmark body serves both.
template <QString (*Build)(int, RLabelInfo, const QString&, bool)>
void BM_TagCommand(benchmark::State& state) {
    TagFixture tag;
    // Argument 1 tells the builder this is the first tag of a run, which the label says adds the
    // setup commands; 0 is a later tag.
    const bool firstTagOfRun = state.range(0) != 0;
    for (auto _ : state) {
        // Each iteration builds the text and encodes it to code page 949, the bytes that are sent;
        // DoNotOptimize on the data keeps the work from being dropped.
        const QByteArray bytes = cp949::encode(Build(1, tag.info, tag.epc, firstTagOfRun));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetLabel(firstTagOfRun ? "first tag of a run (setup commands)" : "later tag");
}

} // namespace

// Each builder runs twice: argument 0 for a later tag and argument 1 for the first tag of a run.
BENCHMARK(BM_TagCommand<funMake_LabelCmd>)->Name("LabelForm")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TagCommand<funMake_HangTagCmd>)->Name("HangTag")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
