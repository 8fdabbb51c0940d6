<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>BatchFailures</name>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>%1张图片中有%2张压缩失败：</source>
        <translation>%2 of %1 pictures could not be compressed:</translation>
    </message>
    <message>
        <source>另有%1张，原因见列表中“压缩失败”的提示</source>
        <translation>%1 more: see “Failed” in the list</translation>
    </message>
    <message>
        <source>%1张动图只保留了第一帧</source>
        <translation>%1 animation(s) kept only their first frame</translation>
    </message>
    <message>
        <source>%1张图片已压缩完成：</source>
        <translation>%1 pictures compressed:</translation>
    </message>
    <message>
        <source>已保存在每张图片旁边</source>
        <translation>Saved next to each picture</translation>
    </message>
    <message>
        <source>保存在：%1</source>
        <translation>Saved in %1</translation>
    </message>
</context>
<context>
    <name>CMainDlg</name>
    <message>
        <source>正在关闭程序...</source>
        <translation>Closing the program...</translation>
    </message>
    <message>
        <source>正在清空列表数据...</source>
        <translation>Clearing the list...</translation>
    </message>
    <message>
        <source>未知操作,请稍等...</source>
        <translation>Working, please wait...</translation>
    </message>
    <message>
        <source>请稍候，正在努力处理中...</source>
        <translation>Compressing, please wait...</translation>
    </message>
    <message>
        <source>请选择要添加的文件夹</source>
        <translation>Choose a folder to add</translation>
    </message>
    <message>
        <source>列表中还没有图片，请先添加要压缩的图片。</source>
        <translation>The list is empty: add pictures first.</translation>
    </message>
    <message>
        <source>列表中的图片都已按当前设置压缩完成。</source>
        <translation>Every picture in the list has been compressed with these settings.</translation>
    </message>
    <message>
        <source>更改设置或输出位置后可再压缩一次。</source>
        <translation>Change a setting or the output place to compress them again.</translation>
    </message>
</context>
<context>
    <name>CollectionQuestions</name>
    <message>
        <source>不支持此图片格式！</source>
        <translation>This picture format is not supported.</translation>
    </message>
    <message>
        <source>选中的文件均为不支持的文件格式！</source>
        <translation>None of the selected files is in a supported format.</translation>
    </message>
    <message>
        <source>此目录下没可支持的图片格式！</source>
        <translation>This folder holds no pictures in a supported format.</translation>
    </message>
    <message>
        <source>无法读取此目录，其中的图片未能载入！</source>
        <translation>This folder could not be read; its pictures were not added.</translation>
    </message>
    <message>
        <source>请添加图片格式文件! </source>
        <translation>Please add picture files.</translation>
    </message>
    <message>
        <source>是否确定删除这张图片?</source>
        <translation>Remove this picture from the list?</translation>
    </message>
    <message>
        <source>是否清空所有图片?</source>
        <translation>Remove all pictures from the list?</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>另有%1个</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>有%1个文件不是支持的图片格式，无法载入：</source>
        <translation>%1 of the chosen file(s) are not in a supported picture format and were not added:</translation>
    </message>
    <message>
        <source>此目录下有%1个文件格式不支持，无法载入：</source>
        <translation>%1 file(s) in this folder are not in a supported picture format and were not added:</translation>
    </message>
    <message>
        <source>是否确定删除选中的%1张图片?</source>
        <translation>Remove the %1 selected pictures from the list?</translation>
    </message>
</context>
<context>
    <name>CompareView</name>
    <message>
        <source>正在生成压缩效果...</source>
        <translation>Preparing the compressed result...</translation>
    </message>
    <message>
        <source>无法生成压缩效果</source>
        <translation>The compressed result could not be made</translation>
    </message>
    <message>
        <source>原图</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>压缩后</source>
        <translation>Compressed</translation>
    </message>
    <message>
        <source>拖动分隔线对比原图与压缩后效果；单击放大到 100%，再次单击恢复</source>
        <translation>Drag the divider to compare the original with the result; click to zoom to 100%, click again to fit</translation>
    </message>
</context>
<context>
    <name>DesktopLinks</name>
    <message>
        <source>没有可以打开此文件夹的程序。</source>
        <translation>No program can open this folder.</translation>
    </message>
    <message>
        <source>没有可以打开此地址的程序。</source>
        <translation>No program can open this address.</translation>
    </message>
    <message>
        <source>可复制下面的地址自行打开：</source>
        <translation>Copy the address below to open it yourself:</translation>
    </message>
    <message>
        <source>复制地址</source>
        <translation>Copy address</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>DisplayLanguage</name>
    <message>
        <source>zh_CN</source>
        <comment>the language code of this translation</comment>
        <translation>en</translation>
    </message>
</context>
<context>
    <name>ListSortTitles</name>
    <message>
        <source>点击排序，再次点击反向排序</source>
        <translation>Click to sort, click again to reverse</translation>
    </message>
</context>
<context>
    <name>ListTotals</name>
    <message>
        <source>，%1 张失败</source>
        <translation>, %1 failed</translation>
    </message>
    <message>
        <source>共 0 张</source>
        <translation>(0)</translation>
    </message>
    <message>
        <source>共 %1 张，估算中（还差 %2 张）</source>
        <translation>(%1) estimating, %2 to go</translation>
    </message>
    <message>
        <source>共 %1 张，均无法压缩</source>
        <translation>(%1) none can be compressed</translation>
    </message>
    <message>
        <source>%1 张压缩失败</source>
        <translation>compression failed: %1</translation>
    </message>
    <message>
        <source>，%1 张未开始</source>
        <translation>, %1 not started</translation>
    </message>
    <message>
        <source>已压缩 0 张</source>
        <translation>none compressed</translation>
    </message>
    <message>
        <source>，另 %1 张已压缩过</source>
        <translation>, %1 done before</translation>
    </message>
    <message>
        <source>共 %1 张，均已压缩过</source>
        <translation>(%1) all already compressed</translation>
    </message>
    <message>
        <source>共 %1 张，%2 张无法压缩</source>
        <translation>(%1) %2 cannot be compressed</translation>
    </message>
    <message>
        <source>已压缩 %1 张，节省 %2</source>
        <translation>%1 done, %2 saved</translation>
    </message>
    <message>
        <source>已压缩 %1 张 %2 → %3，节省 %4</source>
        <translation>%1 done, %2 → %3, %4 saved</translation>
    </message>
    <message>
        <source>共 %1 张，可省约 %2</source>
        <translation>(%1) will save ~%2</translation>
    </message>
    <message>
        <source>共 %1 张 %2 → 约 %3，可省 %4</source>
        <translation>(%1) %2 → ~%3, will save %4</translation>
    </message>
    <message>
        <source>，另 %1 张无法压缩</source>
        <translation>, %1 won't compress</translation>
    </message>
</context>
<context>
    <name>LoadingDlg</name>
    <message>
        <source>正在结束当前操作...</source>
        <translation>Finishing the current step...</translation>
    </message>
    <message>
        <source>正在结束当前操作，等待 %1 张图片完成...</source>
        <translation>Finishing the current step, waiting for %1 picture(s)...</translation>
    </message>
    <message>
        <source>正在停止压缩，正在处理的 %1 张图片写完后程序将关闭...</source>
        <translation>Stopping: the program closes once the %1 pictures under way are written...</translation>
    </message>
    <message>
        <source>正在停止压缩，正在处理的图片写完后程序将关闭...</source>
        <translation>Stopping: the program closes once the pictures under way are written...</translation>
    </message>
</context>
<context>
    <name>LoadingForm</name>
    <message>
        <source>请稍候，正在努力处理中...</source>
        <translation>Compressing, please wait...</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>MainMenus</name>
    <message>
        <source>意见反馈</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>使用教程</source>
        <translation>User guide</translation>
    </message>
    <message>
        <source>QQ客服</source>
        <translation>QQ support</translation>
    </message>
    <message>
        <source>微信客服</source>
        <translation>WeChat support</translation>
    </message>
    <message>
        <source>无法写出使用教程！</source>
        <translation>The user guide could not be written.</translation>
    </message>
    <message>
        <source>暂未配置客服账号，无法打开客服会话！</source>
        <translation>No support account is configured, so a support chat cannot be opened.</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>MainWnd</name>
    <message>
        <source>客服咨询</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>Add files</translation>
    </message>
    <message>
        <source>添加文件夹</source>
        <translation>Add folder</translation>
    </message>
    <message>
        <source>清除列表</source>
        <translation>Clear list</translation>
    </message>
    <message>
        <source>首页</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>点击添加图片或拖拽图片到此处</source>
        <translation>Click to add pictures, or drop them here</translation>
    </message>
    <message>
        <source>格式转换</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>输出目录：</source>
        <translation>Save to:</translation>
    </message>
    <message>
        <source>原文件夹</source>
        <translation>Source folder</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>打开目录</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>开始压缩</source>
        <translation>Compress</translation>
    </message>
    <message>
        <source>菜单</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maximise</translation>
    </message>
    <message>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>OutputFolderChoice</name>
    <message>
        <source>请选择输出目录</source>
        <translation>Choose the output folder</translation>
    </message>
</context>
<context>
    <name>PageFormat</name>
    <message>
        <source>源图片</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>(0个)</source>
        <translation>(0)</translation>
    </message>
    <message>
        <source>方块样式</source>
        <translation>Tiles</translation>
    </message>
    <message>
        <source>列表样式</source>
        <translation>List</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>Dimensions</translation>
    </message>
    <message>
        <source>原大小</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>压缩后大小</source>
        <translation>Compressed</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>加载中...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>提示：若压缩效果不理想，可尝试调高压缩等级。</source>
        <translation>Tip: not small enough? Try a higher compression level.</translation>
    </message>
    <message>
        <source>压缩等级：每张图片用同一等级；目标大小：每张图片不超过所给大小；相同观感：每张图片看起来与原图相同的最小文件；无损：像素完全不变的最小文件</source>
        <translation>Level: one level for every picture; Target size: every picture at most the given size; Same look: for every picture the smallest file that looks like the original; Lossless: the smallest file with exactly the same pixels</translation>
    </message>
    <message>
        <source>压缩等级</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>目标大小</source>
        <translation>Target size</translation>
    </message>
    <message>
        <source>相同观感</source>
        <translation>Same look</translation>
    </message>
    <message>
        <source>无损</source>
        <translation>Lossless</translation>
    </message>
    <message>
        <source>每张图片压缩后不超过此大小；质量够不到时才缩小图片</source>
        <translation>Every compressed picture is at most this size; a picture is made smaller only where no quality gets there</translation>
    </message>
    <message>
        <source>与原图的相似度（1 表示完全相同）不低于此值的最小文件</source>
        <translation>The smallest file whose similarity to the original (1 means identical) is at least this</translation>
    </message>
</context>
<context>
    <name>PictureFileFilter</name>
    <message>
        <source>JPEG 图片</source>
        <translation>JPEG pictures</translation>
    </message>
    <message>
        <source>PNG 图片</source>
        <translation>PNG pictures</translation>
    </message>
    <message>
        <source>GIF 图片</source>
        <translation>GIF pictures</translation>
    </message>
    <message>
        <source>WebP 图片</source>
        <translation>WebP pictures</translation>
    </message>
    <message>
        <source>HEIC 和 AVIF 图片</source>
        <translation>HEIC and AVIF pictures</translation>
    </message>
    <message>
        <source>TIFF 图片</source>
        <translation>TIFF pictures</translation>
    </message>
    <message>
        <source>BMP 图片</source>
        <translation>BMP pictures</translation>
    </message>
    <message>
        <source>PSD 文件</source>
        <translation>PSD files</translation>
    </message>
    <message>
        <source>图标</source>
        <translation>Icons</translation>
    </message>
    <message>
        <source>矢量图</source>
        <translation>Vector graphics</translation>
    </message>
    <message>
        <source>高动态范围图片</source>
        <translation>HDR pictures</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>其他格式</source>
        <translation>Other formats</translation>
    </message>
</context>
<context>
    <name>PictureListModel</name>
    <message>
        <source>删除</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>PictureMenu</name>
    <message>
        <source>也压缩这张</source>
        <translation>Compress this one too</translation>
    </message>
    <message>
        <source>也压缩这 %1 张</source>
        <translation>Compress these %1 too</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>PictureViews</name>
    <message>
        <source>点击一张图片，在这里预览它</source>
        <translation>Click a picture to preview it here</translation>
    </message>
</context>
<context>
    <name>RowTexts</name>
    <message>
        <source>加载中...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>计算中...</source>
        <translation>Estimating...</translation>
    </message>
    <message>
        <source>无法读取</source>
        <translation>Unreadable</translation>
    </message>
    <message>
        <source>压缩失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>文件已不存在</source>
        <translation>The file no longer exists</translation>
    </message>
    <message>
        <source>无法读取此文件</source>
        <translation>The file cannot be read</translation>
    </message>
    <message>
        <source>文件已损坏或不是图片</source>
        <translation>The file is damaged or not a picture</translation>
    </message>
    <message>
        <source>文件不完整或已损坏</source>
        <translation>The file is incomplete or damaged</translation>
    </message>
    <message>
        <source>不支持此图片格式</source>
        <translation>This picture format is not supported</translation>
    </message>
    <message>
        <source>图片太大，无法处理</source>
        <translation>The picture is too large to process</translation>
    </message>
    <message>
        <source>图片太大：%1 百万像素（上限 %2）</source>
        <translation>Too large: %1 megapixels (limit %2)</translation>
    </message>
    <message>
        <source>无法写入输出文件夹</source>
        <translation>Cannot write to the output folder</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>The disk is full</translation>
    </message>
    <message>
        <source>输出文件夹中同名文件太多</source>
        <translation>Too many files of this name in the output folder</translation>
    </message>
    <message>
        <source>处理时出错</source>
        <translation>Something went wrong while compressing</translation>
    </message>
    <message>
        <source>请选择其他输出文件夹</source>
        <translation>Please choose another output folder</translation>
    </message>
    <message>
        <source>请清理磁盘或选择其他输出文件夹</source>
        <translation>Free some disk space or choose another output folder</translation>
    </message>
    <message>
        <source>动图只保留第一帧</source>
        <translation>Animation: first frame only</translation>
    </message>
    <message>
        <source>已压缩过</source>
        <translation>Done before</translation>
    </message>
    <message>
        <source>无法压缩到目标大小以内</source>
        <translation>Cannot get under the target size</translation>
    </message>
    <message>
        <source>即使缩小尺寸，也无法压缩到 %1 以内</source>
        <translation>Cannot get under %1, even made smaller</translation>
    </message>
    <message>
        <source>本软件已压缩过这张图片，压缩时跳过它；右键选择“也压缩这张”可再压缩它，在“设置”中可选择也压缩所有已压缩过的图片。</source>
        <translation>This program already compressed this picture, so runs leave it out; right-click it and choose “Compress this one too”, or include all such pictures in “Settings”.</translation>
    </message>
    <message>
        <source>已压缩过，仍将再压缩</source>
        <translation>Already compressed; compressed again</translation>
    </message>
    <message>
        <source>超出目标</source>
        <translation>Over target</translation>
    </message>
    <message>
        <source>已缩小到 %1 x %2 以符合 %3</source>
        <translation>Shrunk to %1 x %2 to fit %3</translation>
    </message>
</context>
<context>
    <name>RunTimeLeft</name>
    <message>
        <source>剩余约 %1 秒</source>
        <translation>about %1 s left</translation>
    </message>
    <message>
        <source>剩余约 %1 分钟</source>
        <translation>about %1 min left</translation>
    </message>
</context>
<context>
    <name>SettingsDlg</name>
    <message>
        <source>保持原尺寸</source>
        <translation>Keep the size</translation>
    </message>
    <message>
        <source>长边不超过</source>
        <translation>Long edge at most</translation>
    </message>
    <message>
        <source>宽度不超过</source>
        <translation>Width at most</translation>
    </message>
    <message>
        <source>高度不超过</source>
        <translation>Height at most</translation>
    </message>
    <message>
        <source>按百分比缩放</source>
        <translation>Scale to a percentage</translation>
    </message>
    <message>
        <source>自动（PNG 仍为 PNG，其余转为 JPEG）</source>
        <translation>Automatic (PNG stays PNG, the rest becomes JPEG)</translation>
    </message>
    <message>
        <source>保持原格式</source>
        <translation>Keep the format</translation>
    </message>
    <message>
        <source> 像素</source>
        <translation> px</translation>
    </message>
</context>
<context>
    <name>SettingsForm</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>输出文件</source>
        <translation>Output files</translation>
    </message>
    <message>
        <source>去除照片信息</source>
        <translation>Remove photo information (keep the colour profile)</translation>
    </message>
    <message>
        <source>保留文件日期</source>
        <translation>Keep the original file dates</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>Follow the system</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>中文 (Chinese)</translation>
    </message>
    <message>
        <source>语言的更改将在下次启动时生效。</source>
        <translation>The language changes the next time the program starts.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>尺寸与格式</source>
        <translation>Size and format</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>输出到指定文件夹时保持文件夹结构</source>
        <translation>Keep the folder structure when saving into one folder</translation>
    </message>
    <message>
        <source>也压缩已压缩过的图片</source>
        <translation>Also compress pictures already compressed</translation>
    </message>
</context>
<context>
    <name>SimilarityWords</name>
    <message>
        <source>几乎无差别</source>
        <translation>Imperceptible</translation>
    </message>
    <message>
        <source>轻微</source>
        <translation>Slight</translation>
    </message>
    <message>
        <source>明显</source>
        <translation>Visible</translation>
    </message>
    <message>
        <source>与原图的相似度 %1（差别：%2）</source>
        <translation>Similarity to the original %1 (difference: %2)</translation>
    </message>
</context>
<context>
    <name>TipDlg</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>TipForm</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>UpdatePrompts</name>
    <message>
        <source>更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>发现新版本，是否立即升级到最新版本?</source>
        <translation>A new version is available. Update now?</translation>
    </message>
    <message>
        <source>下载更新</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>1、修复预览偶尔导致程序崩溃的问题；</source>
        <translation>1. Fixes an occasional crash in the preview;</translation>
    </message>
    <message>
        <source>2、优化程序,提升程序的运行效率；</source>
        <translation>2. Runs faster;</translation>
    </message>
    <message>
        <source>3、修复其他累积的bug。</source>
        <translation>3. Fixes other bugs.</translation>
    </message>
    <message>
        <source>当前已是最新版!</source>
        <translation>You have the latest version.</translation>
    </message>
    <message>
        <source>无法启动升级程序，请稍后重试。</source>
        <translation>The updater could not be started. Please try again later.</translation>
    </message>
    <message>
        <source>未配置更新服务，无法检查更新。</source>
        <translation>No update service is configured.</translation>
    </message>
    <message>
        <source>请在此文件的 [Service] 中设置 url：</source>
        <translation>Set url under [Service] in this file:</translation>
    </message>
</context>
<context>
    <name>WechatDlg</name>
    <message>
        <source>微信客服</source>
        <translation>WeChat support</translation>
    </message>
    <message>
        <source>暂未配置微信客服联系方式</source>
        <translation>No WeChat support contact is configured</translation>
    </message>
    <message>
        <source>微信客服联系方式过长，无法生成二维码</source>
        <translation>The WeChat support contact is too long for a QR code</translation>
    </message>
    <message>
        <source>工作日 9:00 - 18:00 在线</source>
        <translation>Online on workdays 9:00 - 18:00</translation>
    </message>
    <message>
        <source>扫一扫，添加微信客服</source>
        <translation>Scan the code to add WeChat support</translation>
    </message>
    <message>
        <source>1. 打开微信，点击右上角的“+”
2. 选择“扫一扫”，对准上方的二维码
3. 添加客服后发送您遇到的问题</source>
        <translation>1. Open WeChat and tap &quot;+&quot; at the top right
2. Choose &quot;Scan&quot; and point it at the code above
3. Once added, send us your question</translation>
    </message>
    <message>
        <source>如何配置</source>
        <translation>How to set it up</translation>
    </message>
    <message>
        <source>在安装配置文件的 [Links] 一节写入 wechat = 联系方式，重新打开本窗口即显示二维码：
%1</source>
        <translation>Write wechat = your contact in the [Links] section of the installation config file; this window then shows its code:
%1</translation>
    </message>
</context>
<context>
    <name>WechatForm</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
