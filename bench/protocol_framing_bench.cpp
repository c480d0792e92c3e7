// A command's way through the framing (compact print into the reused
// stream, zlib above 256 bytes, unpack, TinyXML parse) against the natural
// baseline, TinyXML's own print and parse of the same command, at 200 B,
// 4 KiB and 60 KiB of XML text. The ratio framing / baseline is printed.
#include <string>

#include "BenchUtil.h"
#include "CXmlMsgIOPack.h"
#include "tinyxml.h"
#include "xmlprotocolparser/WXmlParser.h"

namespace {

// A participant-list-like command whose compact text is about `size` bytes.
TiXmlElement MakeCommand(size_t size) {
    TiXmlElement cmd("cmd");
    cmd.SetAttribute("id", 6602);
    std::string text;
    for (int i = 0; text.size() < size; ++i) {
        auto* user = new TiXmlElement("User");
        user->SetAttribute("val", std::to_string(100000 + i * 7919));
        auto* name = new TiXmlElement("UserName");
        name->SetAttribute("val", "participant-" + std::to_string(i * 31 % 997));
        user->LinkEndChild(name);
        auto* state = new TiXmlElement("State");
        state->SetAttribute("val", std::to_string(i % 3));
        user->LinkEndChild(state);
        cmd.LinkEndChild(user);
        text.clear();
        CXmlMsgIOPack::PrintCompact(cmd, &text);
    }
    return cmd;
}

void BM_FramedRoundTrip(benchmark::State& state) {
    TiXmlElement cmd = MakeCommand(static_cast<size_t>(state.range(0)));
    CXmlMsgIOPack pack;
    // Pack and UnPack never send: the transport only has to be non-null.
    pack.Init(reinterpret_cast<ITamblin2*>(&pack), 1);
    size_t bytes = 0;
    for (auto _ : state) {
        RV_UINT8* frame = nullptr;
        RV_UINT32 frame_length = 0;
        if (!pack.Pack(cmd, frame, frame_length)) {
            state.SkipWithError("pack refused");
            break;
        }
        // The receiver unpacks from its own copy of the packet.
        std::string received(reinterpret_cast<char*>(frame), frame_length);
        TiXmlElement parsed("cmd");
        if (!pack.Input(reinterpret_cast<const RV_UINT8*>(received.data()), frame_length, parsed)) {
            state.SkipWithError("input refused");
            break;
        }
        bytes += frame_length;
        benchmark::DoNotOptimize(parsed.FirstChild());
    }
    state.counters["frame_bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
}

void BM_TinyXmlPrintAndParse(benchmark::State& state) {
    TiXmlElement cmd = MakeCommand(static_cast<size_t>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text;
        text << cmd;
        TiXmlElement parsed("cmd");
        if (!WXmlParser_LoadCommand(parsed, text.c_str(), static_cast<RV_INT32>(text.size()))) {
            state.SkipWithError("parse refused");
            break;
        }
        bytes += text.size();
        benchmark::DoNotOptimize(parsed.FirstChild());
    }
    state.counters["text_bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_FramedRoundTrip)->Arg(200)->Arg(4096)->Arg(61440)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TinyXmlPrintAndParse)->Arg(200)->Arg(4096)->Arg(61440)->UseRealTime()->Unit(benchmark::kMicrosecond);

void PrintRatios(const benchutil::RatioReporter& r) {
    for (const char* size : {"200", "4096", "61440"}) {
        const std::string what =
            std::string("time per command, framed round trip / TinyXML print+parse, ") + size + " B";
        r.PrintRatio(what.c_str(), benchutil::kRealTime,
                     (std::string("BM_FramedRoundTrip/") + size + "/real_time").c_str(),
                     (std::string("BM_TinyXmlPrintAndParse/") + size + "/real_time").c_str(), 1, " us");
    }
}

}  // namespace

int main(int argc, char** argv) { return benchutil::RunAndPrintRatios(argc, argv, PrintRatios); }
