/*
 * Runs work on a worker thread while a local event loop spins, until the worker's queued quit
 * arrives with the result.
 */
#include "link/ui/LineWait.h"

#include <QEventLoop>
#include <atomic>
#include <thread>

bool Line_Await(const std::function<bool()>& work) {
  QEventLoop loop;
  std::atomic<int> result{-1};
  std::thread worker([&work, &result, &loop] {
    result = work() ? 1 : 0;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  while (result.load() < 0) loop.exec();
  worker.join();
  return result.load() == 1;
}
