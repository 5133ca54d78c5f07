// qor-routine-host: runs the routines of one external library for the program, which starts it as
//
//   qor-routine-host LIBRARY FOLDER PARENT
//
// with its socket on descriptor 3; PARENT is the process number of the program. The host ends with the
// program: the system kills it when the program ends, and it ends at once when the program was gone
// before that was arranged. The host loads the library, makes FOLDER current and answers one
// request after the other (platform/routine_host_protocol.h) until the program closes the socket. A
// routine that crashes or never returns takes only this process with it; the program reports the
// failure and starts a new host at its next call. The host writes no core file.
#include <dlfcn.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/routine_host_protocol.h"

namespace {

using namespace qor::platform;

constexpr int Socket = 3;
// Room behind the text buffer, so that a routine writing past its end without a zero reaches no other
// memory; the program reads the text back bounded.
constexpr std::size_t BufferRoom = 16 * QOR_TEXT_SIZE;

bool ReadExactly(void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = recv(Socket, bytes + done, size - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(const std::vector<char>& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = send(Socket, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::vector<QorValueNode> ValueList(const double* values, std::size_t count) {
  std::vector<QorValueNode> nodes(count);
  for (std::size_t i = 0; i < count; ++i) {
    nodes[i].value = values[i];
    nodes[i].next = i + 1 < count ? &nodes[i + 1] : nullptr;
  }
  return nodes;
}

// Runs one request; the reply's status says whether the routine returned.
void Run(void* library, const std::string& loadFailure, std::unordered_map<std::string, void*>& entries,
         const TRoutineRequest& request, const std::string& name, char* text, std::vector<double>& inputs,
         std::vector<double>& outputs, TRoutineReply& reply) {
  if (library == nullptr) {
    reply.Status = TReplyStatus::NotLoaded;
    std::memset(text, 0, QOR_TEXT_SIZE);
    std::memcpy(text, loadFailure.data(), std::min(loadFailure.size(), static_cast<std::size_t>(QOR_TEXT_SIZE - 1)));
    return;
  }
  if (request.Kind == TRoutineKind::Lookup) {
    if (!name.empty() && dlsym(library, name.c_str()) == nullptr) reply.Status = TReplyStatus::NoEntry;
    return;
  }
  if (request.Kind == TRoutineKind::NameList) {
    auto list = reinterpret_cast<QorNameList>(dlsym(library, name.c_str()));
    if (list == nullptr) {
      reply.Status = TReplyStatus::NoEntry;
      return;
    }
    // Room beyond the announced size: a list that runs past it reaches no other memory; the program
    // reads the text only up to the announced size.
    std::vector<char> buffer(4 * QOR_NAME_LIST_SIZE, '\0');
    try {
      list(buffer.data());
    } catch (...) {
      reply.Status = TReplyStatus::Thrown;
      return;
    }
    const std::size_t room = std::min(outputs.size() * sizeof(double), static_cast<std::size_t>(QOR_NAME_LIST_SIZE));
    if (room > 0) {
      buffer[room - 1] = '\0';
      std::memcpy(outputs.data(), buffer.data(), room);
    }
    return;
  }
  auto found = entries.find(name);
  if (found == entries.end()) found = entries.emplace(name, library != nullptr ? dlsym(library, name.c_str()) : nullptr).first;
  void* entry = found->second;
  if (entry == nullptr) {
    reply.Status = TReplyStatus::NoEntry;
    return;
  }
  try {
    switch (request.Kind) {
      case TRoutineKind::Function: {
        std::vector<QorValueNode> in = ValueList(inputs.data(), request.InputCount);
        reply.Result = reinterpret_cast<QorFunction>(entry)(text, request.Mode, in.empty() ? nullptr : in.data());
        break;
      }
      case TRoutineKind::ListProcedure: {
        std::vector<QorValueNode> in = ValueList(inputs.data(), request.InputCount);
        std::vector<QorValueNode> out = ValueList(outputs.data(), request.OutputCount);
        reinterpret_cast<QorListProcedure>(entry)(text, request.Mode, in.empty() ? nullptr : in.data(),
                                                  out.empty() ? nullptr : out.data());
        for (std::size_t i = 0; i < out.size(); ++i) outputs[i] = out[i].value;
        break;
      }
      case TRoutineKind::ArrayProcedure: {
        // Each array holds at least 20 values, as the convention promises.
        if (inputs.size() < 20) inputs.resize(20, 0.0);
        if (outputs.size() < 20) outputs.resize(20, -999.0);
        std::int32_t flag = request.Flag;
        std::int32_t inputCount = static_cast<std::int32_t>(request.InputCount);
        std::int32_t outputCount = static_cast<std::int32_t>(request.OutputCount);
        reinterpret_cast<QorArrayProcedure>(entry)(text, request.TextLength, &flag, &inputCount, inputs.data(),
                                                   &outputCount, outputs.data());
        reply.Flag = flag;
        reply.InputCount = inputCount;
        reply.OutputCount = outputCount;
        break;
      }
      default:
        reply.Status = TReplyStatus::NoEntry;
        return;
    }
  } catch (...) {
    reply.Status = TReplyStatus::Thrown;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: qor-routine-host LIBRARY FOLDER PARENT\n");
    return 2;
  }
  // Killed when the program ends (a routine that never returns would spin on otherwise). The program
  // may have ended before the request was made: then the parent is another process already.
  char* end = nullptr;
  const long parent = std::strtol(argv[3], &end, 10);
  if (end == argv[3] || *end != '\0' || parent <= 0) return 2;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != static_cast<pid_t>(parent)) return 0;
  prctl(PR_SET_DUMPABLE, 0);
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  std::string loadFailure;
  if (library == nullptr) {
    const char* reason = dlerror();
    loadFailure = reason != nullptr ? reason : "the library could not be loaded";
  }
  if (argv[2][0] != '\0' && chdir(argv[2]) != 0) {
    // The routine then runs in the folder the program had; its answers show whatever that changes.
  }
  std::unordered_map<std::string, void*> entries;
  std::vector<char> buffer(BufferRoom);
  std::vector<double> inputs, outputs;
  std::vector<char> message;
  // Requests arrive whole in one receive as a rule; the rest of a longer one is read after its header.
  std::vector<char> incoming(64 * 1024);
  std::string name;
  for (;;) {
    ssize_t got = 0;
    do got = recv(Socket, incoming.data(), incoming.size(), 0);
    while (got < 0 && errno == EINTR);
    if (got < static_cast<ssize_t>(sizeof(TRoutineRequest))) {
      if (got <= 0) return 0;
      if (!ReadExactly(incoming.data() + got, sizeof(TRoutineRequest) - static_cast<std::size_t>(got))) return 0;
      got = sizeof(TRoutineRequest);
    }
    TRoutineRequest request{};
    std::memcpy(&request, incoming.data(), sizeof request);
    if (request.NameLength > MaxRoutineNameLength || request.InputCount > MaxRoutineValues ||
        request.OutputCount > MaxRoutineValues)
      return 1;
    const std::size_t size =
        sizeof request + request.NameLength + QOR_TEXT_SIZE + request.InputCount * sizeof(double);
    if (incoming.size() < size) incoming.resize(size);
    if (static_cast<std::size_t>(got) > size) return 1;  // the program sends one request at a time
    if (!ReadExactly(incoming.data() + got, size - static_cast<std::size_t>(got))) return 0;
    const char* at = incoming.data() + sizeof request;
    name.assign(at, request.NameLength);
    at += request.NameLength;
    std::fill(buffer.begin(), buffer.end(), '\0');
    std::memcpy(buffer.data(), at, QOR_TEXT_SIZE);
    at += QOR_TEXT_SIZE;
    inputs.resize(request.InputCount);
    if (request.InputCount > 0) std::memcpy(inputs.data(), at, request.InputCount * sizeof(double));
    outputs.assign(request.OutputCount, -999.0);
    TRoutineReply reply{};
    reply.Status = TReplyStatus::Done;
    Run(library, loadFailure, entries, request, name, buffer.data(), inputs, outputs, reply);
    message.resize(sizeof reply + QOR_TEXT_SIZE + request.OutputCount * sizeof(double));
    std::memcpy(message.data(), &reply, sizeof reply);
    std::memcpy(message.data() + sizeof reply, buffer.data(), QOR_TEXT_SIZE);
    if (request.OutputCount > 0)
      std::memcpy(message.data() + sizeof reply + QOR_TEXT_SIZE, outputs.data(), request.OutputCount * sizeof(double));
    if (!WriteAll(message)) return 0;
  }
}
