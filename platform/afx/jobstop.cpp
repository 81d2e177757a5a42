/*
 * Keeps one flag pointer per thread but one job count for the process, so a stop check concerns
 * only the calling thread's job.
 */
#include "jobstop.h"

namespace {
thread_local const std::atomic<bool>* t_stopFlag = nullptr;
std::atomic<int> g_running{0};
}

void Vor_SetJobStopFlag(const std::atomic<bool>* flag)
{
    t_stopFlag = flag;
}

const std::atomic<bool>* Vor_JobStopFlag()
{
    return t_stopFlag;
}

bool Vor_JobStopRequested()
{
    // Relaxed order covers the flag's own value alone.
    return t_stopFlag && t_stopFlag->load(std::memory_order_relaxed);
}

void Vor_CheckJobStop()
{
    if (Vor_JobStopRequested())
        throw CVor_JobStopped{};
}

int Vor_JobsRunning()
{
    return g_running.load();
}

void Vor_JobStarted()
{
    ++g_running;
}

void Vor_JobEnded()
{
    --g_running;
}
