// The music graph over libsndfile and OpenAL Soft. The graph's own thread owns the
// decoder and an OpenAL source on a device of its own: it keeps a queue of buffers
// filled while the graph runs and posts the end of the stream to the event queue. The
// caller's thread only writes requests under the lock and reads the events.
#define AL_ALEXT_PROTOTYPES
#include "platform/music/pfMusic.h"
#include "platform/os/pfUtf8.h"
#include "platform/sound/pfSoundOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pf::music {

namespace {

// Four buffers of 8192 frames hold about 0.74 seconds at 44100 Hz (32768 / 44100), which leaves
// ample time for refills on a 10 ms period.
constexpr int kBufferCount = 4;
constexpr sf_count_t kFramesPerBuffer = 8192;
constexpr auto kRefillPeriod = std::chrono::milliseconds(10);
constexpr RefTime kUnitsPerSecond = 10'000'000;

struct Event {
    int32_t code;
    LongPtr param1;
    LongPtr param2;
};

// The destructor is private, so Release is what ends the object. state_, seek_, volume_ and
// stopping_ carry requests to the worker under mutex_. decoder_ and info_ change only while no
// worker runs, which is why RenderFile and the destructor both go through Close first.
class SndfileGraph final : public GraphBuilder,
                           public MediaControl,
                           public MediaSeeking,
                           public MediaEventEx,
                           public BasicAudio,
                           public VideoWindow {
public:
    SndfileGraph() = default;

    uint32_t AddRef() override { return ++count_; }
    uint32_t Release() override
    {
        const uint32_t left = --count_;
        if (left == 0)
            delete this;
        return left;
    }

    HResult RenderFile(const char16_t* file, const char16_t*) override
    {
        if (file == nullptr)
            return E_POINTER;
        // Joins the old worker and closes its decoder, so the fields below are set with no thread
        // running. A failed open leaves the graph empty, and Run then answers VFW_E_NOT_CONNECTED.
        Close();
        SF_INFO info{};
        SNDFILE* decoder = sf_open(Utf16ToUtf8(file).c_str(), SFM_READ, &info);
        if (decoder == nullptr)
            return sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT ? VFW_E_UNKNOWN_FILE_TYPE : VFW_E_NOT_FOUND;
        // Fill has formats for mono and stereo alone, and the time conversions divide by
        // samplerate.
        if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
            sf_close(decoder);
            return VFW_E_UNSUPPORTED_STREAM;
        }
        decoder_ = decoder;
        info_ = info;
        state_ = State_Stopped;
        stopping_ = false;
        // A pending seek to 0 sends the new worker through its seek branch first, which resets
        // played_, completed_ and queuedFrames_ left from the previous file.
        seek_ = 0;
        worker_ = std::thread(&SndfileGraph::Stream, this);
        return S_OK;
    }

    HResult QueryMediaControl(MediaControl** out) override { return Give(static_cast<MediaControl*>(this), out); }
    HResult QueryMediaSeeking(MediaSeeking** out) override { return Give(static_cast<MediaSeeking*>(this), out); }
    HResult QueryMediaEventEx(MediaEventEx** out) override { return Give(static_cast<MediaEventEx*>(this), out); }
    HResult QueryBasicAudio(BasicAudio** out) override { return Give(static_cast<BasicAudio*>(this), out); }
    HResult QueryVideoWindow(VideoWindow** out) override { return Give(static_cast<VideoWindow*>(this), out); }

    HResult Run() override { return Request(State_Running); }
    HResult Pause() override { return Request(State_Paused); }
    HResult Stop() override { return Request(State_Stopped); }
    HResult GetState(uint32_t, FilterState* state) override
    {
        if (state == nullptr)
            return E_POINTER;
        std::lock_guard lock(mutex_);
        *state = state_;
        return S_OK;
    }

    HResult SetPositions(RefTime* current, uint32_t currentFlags, RefTime*, uint32_t) override
    {
        if ((currentFlags & 3) == AM_SEEKING_NoPositioning)
            return S_OK;
        if (current == nullptr)
            return E_POINTER;
        std::lock_guard lock(mutex_);
        if (decoder_ == nullptr)
            return VFW_E_WRONG_STATE;
        RefTime target = *current;
        if ((currentFlags & 3) == AM_SEEKING_RelativePositioning)
            target += PlayedUnits();
        if (target < 0)
            return E_INVALIDARG;
        // Converts 100 ns units to frames: 15,000,000 at 44100 Hz gives 66150. Only the request is
        // stored, so GetCurrentPosition can still return the old place until the worker's next
        // pass, and a second request before then replaces the first.
        seek_ = sf_count_t(target * info_.samplerate / kUnitsPerSecond);
        wake_.notify_all();
        return S_OK;
    }

    HResult GetCurrentPosition(RefTime* current) override
    {
        if (current == nullptr)
            return E_POINTER;
        std::lock_guard lock(mutex_);
        *current = PlayedUnits();
        return S_OK;
    }

    HResult GetDuration(RefTime* duration) override
    {
        if (duration == nullptr)
            return E_POINTER;
        std::lock_guard lock(mutex_);
        if (decoder_ == nullptr)
            return VFW_E_WRONG_STATE;
        *duration = RefTime(info_.frames) * kUnitsPerSecond / info_.samplerate;
        return S_OK;
    }

    HResult GetEvent(int32_t* code, LongPtr* param1, LongPtr* param2, uint32_t timeout) override
    {
        if (code == nullptr || param1 == nullptr || param2 == nullptr)
            return E_POINTER;
        std::unique_lock lock(mutex_);
        // Zero polls, INFINITE waits without limit, other values are milliseconds. The predicate
        // absorbs spurious wake-ups, and the test below turns a time-out into E_ABORT with the
        // outputs untouched.
        if (events_.empty() && timeout != 0) {
            auto ready = [&] { return !events_.empty(); };
            if (timeout == INFINITE)
                eventReady_.wait(lock, ready);
            else
                eventReady_.wait_for(lock, std::chrono::milliseconds(timeout), ready);
        }
        if (events_.empty())
            return E_ABORT;
        const Event e = events_.front();
        events_.pop_front();
        *code = e.code;
        *param1 = e.param1;
        *param2 = e.param2;
        return S_OK;
    }

    HResult FreeEventParams(int32_t, LongPtr, LongPtr) override { return S_OK; }

    HResult put_Volume(int32_t volume) override
    {
        if (volume < kVolumeSilence || volume > kVolumeFull)
            return E_INVALIDARG;
        std::lock_guard lock(mutex_);
        volume_ = volume;
        wake_.notify_all();
        return S_OK;
    }

    HResult get_Volume(int32_t* volume) override
    {
        if (volume == nullptr)
            return E_POINTER;
        std::lock_guard lock(mutex_);
        *volume = volume_;
        return S_OK;
    }

    HResult put_AutoShow(int32_t) override { return S_OK; }

private:
    ~SndfileGraph() override { Close(); }

    template <class I>
    HResult Give(I* self, I** out)
    {
        if (out == nullptr)
            return E_POINTER;
        AddRef();
        *out = self;
        return S_OK;
    }

    HResult Request(FilterState state)
    {
        std::lock_guard lock(mutex_);
        // Stopping is accepted with no file loaded; running and pausing are not. Success means the
        // state is recorded, and the worker acts on it at its next pass.
        if (decoder_ == nullptr && state != State_Stopped)
            return VFW_E_NOT_CONNECTED;
        state_ = state;
        wake_.notify_all();
        return S_OK;
    }

    // Stops the thread cooperatively and joins it, then lets the decoder go.
    void Close()
    {
        {
            // Set under the lock so that a worker between testing stopping_ and waiting cannot
            // miss the notification. The lock ends with this block because the worker needs it to
            // leave its wait; joining while holding it would deadlock.
            std::lock_guard lock(mutex_);
            stopping_ = true;
            wake_.notify_all();
        }
        if (worker_.joinable())
            worker_.join();
        // The decoder goes only after the join, as Stream may read from it until then. Clearing
        // the events keeps the old file's completion from being taken for the next one's.
        if (decoder_ != nullptr)
            sf_close(decoder_);
        decoder_ = nullptr;
        events_.clear();
    }

    // Counts finished buffers only, so the position moves in steps: at 44100 Hz a full buffer adds
    // 8192 frames, about 0.186 seconds. Gives zero before the first file, while samplerate is
    // still 0.
    RefTime PlayedUnits() const
    {
        return info_.samplerate > 0 ? RefTime(played_.load()) * kUnitsPerSecond / info_.samplerate : 0;
    }

    // Decodes the next piece into the buffer; false at the end of the stream.
    bool Fill(ALuint buffer, std::vector<short>& pcm)
    {
        // A frame is one sample per channel, so stereo needs 16384 shorts. The last read may
        // return fewer frames; only those are uploaded, and their count is queued so that played_
        // stays exact.
        pcm.resize(size_t(kFramesPerBuffer) * size_t(info_.channels));
        const sf_count_t frames = sf_readf_short(decoder_, pcm.data(), kFramesPerBuffer);
        if (frames <= 0)
            return false;
        alBufferData(buffer, info_.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                     ALsizei(frames * info_.channels * ALsizei(sizeof(short))), info_.samplerate);
        queuedFrames_.push_back(frames);
        return true;
    }

    void Stream()
    {
        // The sound device's output when it has one, so that the music joins the same
        // stream; else one of our own.
        std::shared_ptr<ALCdevice> device = sound::ShareOutputDevice();
        if (!device)
            if (ALCdevice* own = alcOpenDevice(nullptr))
                device.reset(own, [](ALCdevice* d) { alcCloseDevice(d); });
        ALCcontext* context = device ? alcCreateContext(device.get(), nullptr) : nullptr;
        if (context == nullptr) {
            // No output device: the graph stays silent and never ends.
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_; });
            return;
        }
        // Makes the context current for this thread alone, so one in use elsewhere in the process
        // is not replaced.
        alcSetThreadContext(context);
        ALuint source = 0;
        ALuint buffers[kBufferCount] = {};
        alGenSources(1, &source);
        alGenBuffers(kBufferCount, buffers);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        std::vector<ALuint> free(buffers, buffers + kBufferCount);
        std::vector<short> pcm;
        bool ended = false;
        int32_t appliedVolume = 1;

        // The lock is held through each pass, decoding included, and given up only in the wait at
        // the bottom, which is where callers' requests get in.
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            // The source must be stopped before its buffers can be detached; then all four are
            // free again. queuedFrames_ is emptied with them so that its front keeps matching the
            // oldest queued buffer. Clearing ended and completed_ lets a finished stream play and
            // complete again.
            if (seek_) {
                alSourceStop(source);
                alSourcei(source, AL_BUFFER, 0);
                free.assign(buffers, buffers + kBufferCount);
                queuedFrames_.clear();
                // A target past the end is cut to the length of the stream, so it leads to
                // completion and not to a failed seek.
                const sf_count_t target = std::min<sf_count_t>(*seek_, info_.frames);
                sf_seek(decoder_, target, SEEK_SET);
                played_ = target;
                seek_.reset();
                ended = false;
                completed_ = false;
            }
            if (volume_ != appliedVolume) {
                appliedVolume = volume_;
                // Volume is in hundredths of a decibel: 0 gives a gain of 1, and -2000 gives 10 to
                // the power -1, or 0.1.
                alSourcef(source, AL_GAIN, std::pow(10.0f, float(appliedVolume) / 2000.0f));
            }
            ALint processed = 0;
            alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
            // Buffers come back in the order they were queued, so each takes its frame count from
            // the front of queuedFrames_.
            while (processed-- > 0) {
                ALuint done = 0;
                alSourceUnqueueBuffers(source, 1, &done);
                free.push_back(done);
                if (!queuedFrames_.empty()) {
                    played_ += queuedFrames_.front();
                    queuedFrames_.pop_front();
                }
            }
            ALint playing = AL_STOPPED;
            alGetSourcei(source, AL_SOURCE_STATE, &playing);
            if (state_ == State_Running) {
                // A buffer leaves the free list only once it is queued, so the one Fill could not
                // use at the end of the stream stays available for a later seek.
                while (!ended && !free.empty()) {
                    if (!Fill(free.back(), pcm)) {
                        ended = true;
                        break;
                    }
                    alSourceQueueBuffers(source, 1, &free.back());
                    free.pop_back();
                }
                ALint queued = 0;
                alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
                if (queued > 0 && playing != AL_PLAYING)
                    alSourcePlay(source);   // also after an underrun
                // The end of decoding is not the end of the sound: completion waits until the last
                // buffers have played and been unqueued above. completed_ keeps it to one
                // EC_COMPLETE until the next seek, although the state stays running.
                if (ended && queued == 0 && !completed_) {
                    completed_ = true;
                    events_.push_back({EC_COMPLETE, 0, 0});
                    eventReady_.notify_all();
                }
            } else if (playing == AL_PLAYING) {
                alSourcePause(source);   // stopped keeps its place as paused does
            }
            // A request wakes the worker early; otherwise it polls again after the period, as
            // nothing here signals a finished buffer.
            wake_.wait_for(lock, kRefillPeriod);
        }
        lock.unlock();
        // The source has to let go of the buffers before they can be deleted, and the context is
        // destroyed before the device pointer goes out of scope on return.
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
        alDeleteBuffers(kBufferCount, buffers);
        alcSetThreadContext(nullptr);
        alcDestroyContext(context);
    }

    std::atomic<uint32_t> count_{1};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable eventReady_;
    std::thread worker_;
    SNDFILE* decoder_ = nullptr;
    SF_INFO info_{};
    FilterState state_ = State_Stopped;
    bool stopping_ = false;
    bool completed_ = false;
    std::optional<sf_count_t> seek_;
    int32_t volume_ = kVolumeFull;
    std::deque<Event> events_;
    std::deque<sf_count_t> queuedFrames_;
    std::atomic<sf_count_t> played_{0};
};

std::atomic<GraphFactory> g_factory{nullptr};

} // namespace

HResult CreateSndfileGraph(GraphBuilder** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = new SndfileGraph;
    return S_OK;
}

HResult CreateFilterGraph(GraphBuilder** out)
{
    // Loaded once, so the pointer tested is the pointer called even if another thread changes it
    // in between.
    const GraphFactory factory = g_factory.load();
    return factory ? factory(out) : CreateSndfileGraph(out);
}

void SetGraphFactory(GraphFactory factory)
{
    g_factory.store(factory);
}

} // namespace pf::music
