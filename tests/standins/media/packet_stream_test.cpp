// Relay packets on a socket pair: the reader rebuilds packets from any
// split of the byte stream and stops at a length it cannot follow; the
// writer sends control first, keeps the newest video frame and the newest
// audio blocks of each stream, and accounts for what it holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "mediastandin/PacketStream.h"

namespace {

using namespace mediastandin;

// Tests the packet reader and writer alone, over a connected pair of local sockets. Packets are
// built by the Make functions and compared as whole byte vectors, so header and payload are both
// covered. The writer holds what is pushed until FlushTo is called, which lets a test overfill its
// queues first, check the counts of held bytes and dropped packets, and then see through Drain
// what survived and in which order. Writing and reading share one thread, so the tests alternate
// between the two.
class SocketPair {
public:
    SocketPair() {
        socketpair(AF_UNIX, SOCK_STREAM, 0, m_fd);
        // One thread does both ends, so a blocking read on an empty pair or a blocking write to a
        // full one would hang the test. The flags already set are kept.
        for (int fd : m_fd) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    ~SocketPair() {
        close(m_fd[0]);
        close(m_fd[1]);
    }
    // A copy would close the same two descriptors a second time.
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;
    int Writer() const { return m_fd[0]; }
    int Reader() const { return m_fd[1]; }

private:
    int m_fd[2] = {-1, -1};
};

std::vector<BYTE> Bytes(const PacketBytes& p) { return std::vector<BYTE>(p.begin(), p.end()); }

TEST(PacketReaderTest, RebuildsPacketsFromEverySplitOfTheStream) {
    std::vector<BYTE> stream;
    std::vector<std::vector<BYTE>> sent;
    BYTE payload[5] = {1, 2, 3, 4, 5};
    // A media packet with a body stands between two bare ones, so splits fall inside headers,
    // inside the body and on the borders between packets.
    for (const PacketPtr& p : {MakeBarePacket(PACKET_SUBSCRIBE, 7, 2, 1, kFlagOn),
                               MakeMediaPacket(7, kMediaTypeAudio, 0, 0, 0, payload, sizeof(payload)),
                               MakeBarePacket(PACKET_DEMAND, 0, 1, 0, kFlagOff)}) {
        sent.push_back(Bytes(*p));
        stream.insert(stream.end(), p->begin(), p->end());
    }
    // Sizes run from single bytes to the whole stream at once; a new pair and reader each time
    // keep a partial packet from carrying over.
    for (size_t chunk = 1; chunk <= stream.size(); ++chunk) {
        SocketPair pair;
        PacketReader reader;
        std::vector<std::shared_ptr<PacketBytes>> got;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            size_t n = std::min(chunk, stream.size() - at);
            ASSERT_EQ(static_cast<ssize_t>(n), write(pair.Writer(), stream.data() + at, n));
            // The result is READ_MORE whether or not this chunk completed a packet; finished
            // packets gather in got across the calls.
            ASSERT_EQ(PacketReader::READ_MORE, reader.ReadFrom(pair.Reader(), &got));
        }
        ASSERT_EQ(sent.size(), got.size()) << "chunk " << chunk;
        for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], Bytes(*got[i])) << "chunk " << chunk;
    }
}

TEST(PacketReaderTest, StopsAtABodyBeyondTheLimitAndAtTheEnd) {
    SocketPair pair;
    PacketReader reader;
    std::vector<std::shared_ptr<PacketBytes>> got;
    BYTE header[kHeaderSize];
    PacketHeader h;
    h.kind = PACKET_MEDIA;
    // One byte over the limit, with only the header written: the reader must refuse on the
    // announced length, without waiting for the body.
    h.body_length = kMaxBodyLength + 1;
    WriteHeader(header, h);
    ASSERT_EQ(static_cast<ssize_t>(sizeof(header)), write(pair.Writer(), header, sizeof(header)));
    EXPECT_EQ(PacketReader::READ_TOO_LONG, reader.ReadFrom(pair.Reader(), &got));
    EXPECT_TRUE(got.empty());

    SocketPair other;
    PacketReader fresh;
    // Shutting down the writing side gives the reader an end of stream, which it must tell apart
    // from having no data yet.
    shutdown(other.Writer(), SHUT_WR);
    EXPECT_EQ(PacketReader::READ_CLOSED, fresh.ReadFrom(other.Reader(), &got));
}

TEST(MediaBodyTest, AcceptsOnlyWellFormedVideoAndAudio) {
    // A video payload must be exactly width x height x 3 / 2 bytes, so 4 x 2 takes 12 and neither
    // 11 nor 13. Audio must have zero width and height and between 1 and kMaxAudioBlock bytes. The
    // too-wide case has the right payload for its size, since (kMaxVideoWidth + 1) x 2 x 3 / 2
    // equals its width times 3, so only the width is at fault.
    struct Case {
        RV_UINT8 type;
        RV_UINT32 width, height, payload;
        bool ok;
    } cases[] = {
        {kMediaTypeVideo, 4, 2, 12, true},
        {kMediaTypeVideo, 4, 2, 11, false},
        {kMediaTypeVideo, 4, 2, 13, false},
        {kMediaTypeVideo, 0, 2, 0, false},
        {kMediaTypeVideo, kMaxVideoWidth + 1, 2, (kMaxVideoWidth + 1) * 3, false},
        {kMediaTypeAudio, 0, 0, 1, true},
        {kMediaTypeAudio, 0, 0, kMaxAudioBlock, true},
        {kMediaTypeAudio, 0, 0, kMaxAudioBlock + 1, false},
        {kMediaTypeAudio, 0, 0, 0, false},
        {kMediaTypeAudio, 2, 2, 6, false},
        {3, 0, 0, 8, false},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> payload(c.payload);
        PacketPtr p = MakeMediaPacket(1, c.type, 0, c.width, c.height, payload.data(), c.payload);
        PacketHeader h = ReadHeader(p->data());
        // Preset to 99 so that the zero sizes of an accepted audio block show as really written.
        RV_UINT32 w = 99, hh = 99;
        EXPECT_EQ(c.ok, CheckMediaBody(h, p->data() + kHeaderSize, &w, &hh))
            << "type " << int(c.type) << " " << c.width << "x" << c.height << " + " << c.payload;
        if (c.ok) {
            EXPECT_EQ(c.width, w);
            EXPECT_EQ(c.height, hh);
        }
    }
    PacketHeader short_body;
    short_body.kind = PACKET_MEDIA;
    short_body.media_type = kMediaTypeAudio;
    short_body.body_length = kMediaHeaderSize - 1;
    // The buffer holds a full media header although the length claims one byte less, so the
    // refusal must rest on the length.
    BYTE body[kMediaHeaderSize] = {};
    RV_UINT32 w = 0, hh = 0;
    EXPECT_FALSE(CheckMediaBody(short_body, body, &w, &hh));
}

TEST(PacketReaderTest, RefillsALargePacketsBufferOnlyOnceNobodyHoldsIt) {
    SocketPair pair;
    // Larger than the socket pair's buffer would matter: each picture is
    // written and read in turns until it is whole.
    auto send_and_read = [&](PacketReader& reader, const PacketPtr& p) {
        std::vector<std::shared_ptr<PacketBytes>> got;
        size_t at = 0;
        while (got.empty()) {
            ssize_t n = at < p->size() ? write(pair.Writer(), p->data() + at, p->size() - at) : 0;
            // A full socket makes write return -1; the position then stays put and the same bytes
            // are tried again after the read has made room.
            if (n > 0) at += static_cast<size_t>(n);
            EXPECT_EQ(PacketReader::READ_MORE, reader.ReadFrom(pair.Reader(), &got));
        }
        EXPECT_EQ(1u, got.size());
        return got.front();
    };
    const RV_UINT32 w = 320, h = 240;
    std::vector<BYTE> a(w * h * 3 / 2, 0x11), b(w * h * 3 / 2, 0x22), c(w * h * 3 / 2, 0x33);
    // One reader serves all three packets, because the buffer to be refilled is something it keeps
    // between them.
    PacketReader reader;
    std::shared_ptr<PacketBytes> first =
        send_and_read(reader, MakeMediaPacket(1, kMediaTypeVideo, 0, w, h, a.data(), static_cast<RV_UINT32>(a.size())));
    const BYTE* first_bytes = first->data();
    // Still held: the next picture gets a buffer of its own.
    std::shared_ptr<PacketBytes> second =
        send_and_read(reader, MakeMediaPacket(1, kMediaTypeVideo, 0, w, h, b.data(), static_cast<RV_UINT32>(b.size())));
    EXPECT_NE(first_bytes, second->data());
    EXPECT_EQ(a.back(), first->back()) << "a held packet is never written over";
    EXPECT_EQ(b.back(), second->back());
    const BYTE* second_bytes = second->data();
    // Both references must go: the reader may refill a buffer only when nobody else holds it.
    first.reset();
    second.reset();
    // Let go: the last one's buffer carries the next.
    std::shared_ptr<PacketBytes> third =
        send_and_read(reader, MakeMediaPacket(1, kMediaTypeVideo, 0, w, h, c.data(), static_cast<RV_UINT32>(c.size())));
    EXPECT_EQ(second_bytes, third->data());
    // The whole packet is compared, so bytes left over from the previous picture in the refilled
    // buffer would show.
    EXPECT_EQ(Bytes(*MakeMediaPacket(1, kMediaTypeVideo, 0, w, h, c.data(), static_cast<RV_UINT32>(c.size()))),
              Bytes(*third));
}

// Reads every packet the writer has flushed.
std::vector<std::vector<BYTE>> Drain(SocketPair& pair, PacketWriter& writer) {
    PacketReader reader;
    std::vector<std::shared_ptr<PacketBytes>> got;
    while (writer.WantsWrite()) {
        EXPECT_TRUE(writer.FlushTo(pair.Writer()));
        // Reading after each flush empties the socket, so a queue larger than its buffer can still
        // be written out.
        reader.ReadFrom(pair.Reader(), &got);
    }
    // Picks up whatever the last flush wrote and the loop has not yet read.
    reader.ReadFrom(pair.Reader(), &got);
    std::vector<std::vector<BYTE>> out;
    for (auto& p : got) out.push_back(Bytes(*p));
    return out;
}

TEST(PacketWriterTest, SendsControlFirstAndOnlyTheNewestFrameOfAStream) {
    SocketPair pair;
    PacketWriter writer;
    BYTE picture[12] = {};
    StreamKey video(1, kMediaTypeVideo, 0);
    std::vector<PacketPtr> frames;
    for (BYTE i = 0; i < 5; ++i) {
        // The first byte numbers the frame, so the one that survives can be recognised.
        picture[0] = i;
        frames.push_back(MakeMediaPacket(1, kMediaTypeVideo, 0, 4, 2, picture, sizeof(picture)));
        writer.PushMedia(video, kMediaTypeVideo, frames.back());
    }
    PacketPtr control = MakeBarePacket(PACKET_DEMAND, 0, 2, 0, kFlagOn);
    ASSERT_TRUE(writer.PushControl(control));
    // Five frames were pushed and each replaced the one before, so one frame and the control
    // packet are held and four count as dropped.
    EXPECT_EQ(frames.back()->size() + control->size(), writer.HeldBytes());
    EXPECT_EQ(4u, writer.DroppedCount());

    std::vector<std::vector<BYTE>> got = Drain(pair, writer);
    ASSERT_EQ(2u, got.size());
    // The control packet was pushed last, yet it leaves first.
    EXPECT_EQ(Bytes(*control), got[0]);
    EXPECT_EQ(Bytes(*frames.back()), got[1]);
    EXPECT_EQ(0u, writer.HeldBytes());
}

TEST(PacketWriterTest, KeepsTheNewestAudioBlocksInOrderAndServesStreamsInTurn) {
    SocketPair pair;
    PacketWriter writer;
    StreamKey audio(1, kMediaTypeAudio, 0), other(2, kMediaTypeAudio, 0);
    // Four more than a stream may hold, so the four oldest must go.
    const size_t pushed = kAudioBlocksHeld + 4;
    for (size_t i = 0; i < pushed; ++i) {
        // The first payload byte is the block's number and the second marks its stream, 1 here and
        // 2 for the other one. The number fits only while no more than 256 blocks are pushed.
        BYTE block[2] = {static_cast<BYTE>(i), 1};
        writer.PushMedia(audio, kMediaTypeAudio, MakeMediaPacket(1, kMediaTypeAudio, 0, 0, 0, block, 2));
    }
    BYTE block[2] = {0xEE, 2};
    writer.PushMedia(other, kMediaTypeAudio, MakeMediaPacket(2, kMediaTypeAudio, 0, 0, 0, block, 2));
    EXPECT_EQ(4u, writer.DroppedCount());

    std::vector<std::vector<BYTE>> got = Drain(pair, writer);
    ASSERT_EQ(kAudioBlocksHeld + 1, got.size());
    // Blocks 0 to 3 were dropped, so the first to arrive must be number 4.
    size_t expected = pushed - kAudioBlocksHeld;
    bool other_seen = false;
    for (size_t i = 0; i < got.size(); ++i) {
        const BYTE* payload = got[i].data() + kHeaderSize + kMediaHeaderSize;
        if (payload[1] == 2) {
            other_seen = true;
            // The other stream does not wait behind all of the first one's blocks.
            EXPECT_LT(i, 3u);
            continue;
        }
        // Counting up by one per block checks the order and the absence of gaps together.
        EXPECT_EQ(expected++, payload[0]);
    }
    EXPECT_TRUE(other_seen);
    EXPECT_EQ(0u, writer.HeldBytes());
}

TEST(PacketWriterTest, RefusesControlBeyondItsLimitAndForgetsADroppedStream) {
    PacketWriter writer;
    // Nothing is flushed here, so the control queue fills to its limit; the next push is refused,
    // and no queued packet is dropped to make room.
    for (size_t i = 0; i < PacketWriter::kMaxControlPackets; ++i) {
        ASSERT_TRUE(writer.PushControl(MakeBarePacket(PACKET_DEMAND, 0, 2, 0, kFlagOn)));
    }
    EXPECT_FALSE(writer.PushControl(MakeBarePacket(PACKET_DEMAND, 0, 2, 0, kFlagOn)));

    PacketWriter media;
    BYTE picture[12] = {};
    StreamKey video(1, kMediaTypeVideo, 0);
    media.PushMedia(video, kMediaTypeVideo, MakeMediaPacket(1, kMediaTypeVideo, 0, 4, 2, picture, 12));
    // Dropping the stream must release its bytes and also take it out of the sending order, or the
    // writer would still ask to write.
    media.DropStream(video);
    EXPECT_EQ(0u, media.HeldBytes());
    EXPECT_FALSE(media.WantsWrite());
}

}  // namespace
