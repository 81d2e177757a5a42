#pragma once
// Stopping a long job on a worker thread, and knowing whether one runs.
//
// The thread that runs a job points at the job's stop flag; the long loops of the job ask
// Vor_CheckJobStop() now and then, which throws CVor_JobStopped once the flag is set, so that
// the job ends early and its caller throws its partial result away. On a thread without a flag
// the check never throws.
#include <atomic>

struct CVor_JobStopped
{
};

// The stop flag of the calling thread's job (null: none). The flag must outlive the job.
void Vor_SetJobStopFlag(const std::atomic<bool>* flag);
// The stop flag of the calling thread's job (null: none), for a helper thread that watches it.
const std::atomic<bool>* Vor_JobStopFlag();
// True once the calling thread's job was asked to stop.
bool Vor_JobStopRequested();
// Throws CVor_JobStopped when the calling thread's job was asked to stop.
void Vor_CheckJobStop();

// How many progress jobs are running in the process; the agent bridge keeps its requests
// waiting meanwhile, so that nothing changes a document under a job.
int Vor_JobsRunning();
void Vor_JobStarted();
void Vor_JobEnded();
