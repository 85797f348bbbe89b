#pragma once
// How GetLocalIPAddr picks its answer, apart from where the addresses come from.
#include <QList>
#include <QString>

namespace local_address {

// IPv4 addresses in host byte order.
using Ipv4 = quint32;

// The last of `resolved` (the resolver's addresses for the host name) unless
// all of them are loopback; then the last non-loopback one of `interfaces`.
// Empty when the name did not resolve or nothing fits.
QString choose(const QList<Ipv4>& resolved, const QList<Ipv4>& interfaces);

} // namespace local_address
