#pragma once

// The host driver at scale: how much a frame costs it (the benchmark
// BM_DriverFrame, one iteration playing DriverFramesPerIteration frames) and
// what a day of frames costs it in memory and chart size against a minute.
constexpr int DriverFramesPerIteration = 60000;

// Runs veltrand-drive on a minute and on a day of frames at 16 time units
// apart, with the same six events, and prints each run's peak memory, chart
// size and time.
void PrintDriverScale();
