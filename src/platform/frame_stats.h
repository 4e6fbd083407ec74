// Frame timing and the performance statistics: the game's time step, the once-per-second frame
// rate with its lowest and highest values, the memory figures, and the processor-use sampler
// whose history the debug overlay draws.
#pragma once
#include <cstdint>
#include <vector>

// The game's time step: the last pass's elapsed milliseconds x 0.0001 (16 ms gives 0.0016).
extern float FrameStep;
// The millisecond wall clock at the start of this pass.
extern int32_t frameClock;
// Passes counted since the last frame-rate update.
extern int32_t framesCounted;
// Clock time of the next frame-rate update.
extern int32_t nextRateTime;
extern float framesPerSecond;
// Lowest and highest frame rate since start.
extern float minFramesPerSecond;
extern float maxFramesPerSecond;
// Processor use last taken by the debug overlay, 0..100.
extern int16_t cpuPercent;
// The last (up to 100) processor samples, oldest first.
extern std::vector<int16_t> cpuHistory;
// The process's working set and the machine's physical memory, in bytes.
extern uint32_t workingSetBytes;
extern uint64_t totalPhysicalBytes;

// The mean duration in milliseconds of the last kSmoothedFrames passes (each counted up to
// kSmoothedFrameCapMs; the first pass, the start-up, not at all; kReferenceFrameMs before there
// is one): a frame duration that does not follow one uneven frame, for rates counted in frames
// (the firing cooldowns).
constexpr int kSmoothedFrames = 16;
constexpr int32_t kSmoothedFrameCapMs = 250;
constexpr float kReferenceFrameMs = 16.0f;
float SmoothedFrameMs();

// First thing of every pass: memory figures, time step, frame rate.
void UpdateFrameStats();

// While the window is hidden no frame is drawn: the frame clock stops at the first hidden pass
// and goes on from where it stopped when drawing resumes, so the first frame after a hidden or
// minimised period does not step by the whole hidden time. Both are idempotent.
void PauseFrameClock();
void ResumeFrameClock();

// Processor use of the game in percent of all processors; the previous result while 200 ms or
// less have passed since the last sample or when the times cannot be read; -1 until a second
// sample exists.
int16_t SampleCpuUsage();

// Puts every statistic and the sampler back to their values at start (tests and replays).
void ResetFrameStats();
