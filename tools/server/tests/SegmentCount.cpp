// The kernel's own tcp_info (the C library's is older, without the counts of
// data segments); kept apart from every file that includes netinet/tcp.h.
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace servertest {

unsigned DataSegmentsIn(int fd) {
    tcp_info info{};
    socklen_t len = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return 0;
    return info.tcpi_data_segs_in;
}

}  // namespace servertest
