#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The processor identification: CPUID leaf 1 EDX and EAX, then leaf 3 EDX and ECX, each as
/// eight upper-case hex digits (32 characters); empty on processors without CPUID.
std::string GetCpuIdString();

/// A raw disk serial as the drive reports it, decoded: hex-encoded text turned into its bytes,
/// adjacent characters swapped pairwise, outer whitespace removed; empty unless the result
/// begins with a letter or digit; at most 255 characters.
std::string DecodeDiskSerial(std::string_view raw);

/// The serial files of the physical disks under the sysfs tree `sysRoot`, disks in name order:
/// block/<disk>/device/serial or block/<disk>/serial, then class/nvme/<controller>/serial for
/// controllers not already listed.
std::vector<std::string> FindDiskSerialFiles(const std::string& sysRoot);

/// The decoded serial of physical disk `driveIndex` (0 is the first); empty when unknown.
std::string GetDiskSerial(int driveIndex);

/// The machine identifier: MD5 of the framed processor identity and first disk's serial,
/// as four groups of 8 lower-case hex digits joined by "-" (35 characters).
std::string ComputeMachineId();

/// The machine identifier for the given processor identity and disk serial.
std::string MachineIdFrom(std::string_view cpuId, std::string_view diskSerial);
