#pragma once
// A picture handle. Assigning one shares the picture; nothing is copied.
#include <memory>

namespace desktop {

// The pictures of the program's own design.
enum class Asset { UnlitLamp, LitLamp, InvisibleCursor };

// What a backend keeps for one loaded picture.
class PictureData {
 public:
  explicit PictureData(Asset asset) : asset_(asset) {}
  virtual ~PictureData() = default;
  Asset asset() const { return asset_; }

 private:
  Asset asset_;
};

class Picture {
 public:
  Picture() = default;
  explicit Picture(std::shared_ptr<const PictureData> data) : data_(std::move(data)) {}

  bool empty() const { return !data_; }
  const PictureData* data() const { return data_.get(); }
  bool operator==(const Picture& other) const { return data_ == other.data_; }
  bool operator!=(const Picture& other) const { return data_ != other.data_; }

 private:
  std::shared_ptr<const PictureData> data_;
};

// One shared picture per asset, made on first use: every load of an asset
// gives the same handle, as loading a design picture twice does.
class PictureTable {
 public:
  Picture For(Asset asset) {
    auto& data = data_[static_cast<int>(asset)];
    if (!data) data = std::make_shared<PictureData>(asset);
    return Picture(data);
  }

 private:
  std::shared_ptr<const PictureData> data_[3];
};

}  // namespace desktop
