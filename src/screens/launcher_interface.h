#pragma once

namespace rowfall {
// ILauncher: what the pause-menu controller and the calendar ask of any scene launcher.

class ILauncher {
  public:
    virtual ~ILauncher() = default;
    /// Applies the stored sound preference to the audio centre.
    virtual void SoundUpdate() = 0;
    /// Plays or stops the game music by the stored music preference.
    virtual void MusicUpdate() = 0;
    virtual void ResumeGame() = 0;
    virtual void QuitGame() = 0;

  protected:
    ILauncher() = default;
    ILauncher(const ILauncher&) = default;
    ILauncher& operator=(const ILauncher&) = default;
};

}  // namespace rowfall
