#include "engine/magick_policy.h"

#include "core/app_folders.h"

#include <Magick++.h>

#include <cstdlib>

void selectImagePolicy()
{
    // An inherited MAGICK_CONFIGURE_PATH could name a looser policy; ours always comes first.
    const std::string folder = GetAppFolder() + "/magick";
    ::setenv("MAGICK_CONFIGURE_PATH", folder.c_str(), 1);
    // The policy lets the library read back only its own temporary files, under this folder.
    ::setenv("MAGICK_TEMPORARY_PATH", "/tmp", 1);
}

void applyImageResourceLimits()
{
    const ImageResourceLimits limits;
    Magick::ResourceLimits::width(limits.width);
    Magick::ResourceLimits::height(limits.height);
    Magick::ResourceLimits::area(limits.area);
    Magick::ResourceLimits::memory(limits.memory);
    Magick::ResourceLimits::map(limits.map);
    Magick::ResourceLimits::disk(limits.disk);
    Magick::ResourceLimits::listLength(limits.listLength);
}

bool imagePolicyActive()
{
    return MagickCore::IsRightsAuthorized(MagickCore::PathPolicyDomain,
                                          MagickCore::ReadPolicyRights,
                                          "/etc/hostname") == MagickCore::MagickFalse;
}
