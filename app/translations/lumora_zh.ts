<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BatchSummary</name>
    <message>
        <source>1 picture</source>
        <translation>1 张图片</translation>
    </message>
    <message>
        <source>%1 pictures</source>
        <translation>%1 张图片</translation>
    </message>
    <message>
        <source>%1 written, </source>
        <translation>已写入 %1，</translation>
    </message>
    <message>
        <source>%1 skipped, </source>
        <translation>已跳过 %1，</translation>
    </message>
    <message>
        <source>%1 not written:
</source>
        <translation>未写入 %1：
</translation>
    </message>
    <message>
        <source>
… and %1 more (see the details)</source>
        <translation>
……另有 %1 个（见详细信息）</translation>
    </message>
    <message>
        <source>

The replaced originals are in the Trash, where the file manager can restore them.</source>
        <translation>

被替换的原始文件在回收站中，可以用文件管理器还原。</translation>
    </message>
</context>
<context>
    <name>CurrentError</name>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>发生了意外错误。</translation>
    </message>
</context>
<context>
    <name>ExistingCopiesQuestion</name>
    <message>
        <source>The copy already exists:</source>
        <translation>副本已存在：</translation>
    </message>
    <message>
        <source>1 of the %1 copies already exists:</source>
        <translation>%1 个副本中有 1 个已存在：</translation>
    </message>
    <message>
        <source>%1 of the %2 copies already exist:</source>
        <translation>%2 个副本中有 %1 个已存在：</translation>
    </message>
    <message>
        <source>
    … and %1 more (see the details)</source>
        <translation>
    ……另有 %1 个（见详细信息）</translation>
    </message>
    <message>
        <source>

This batch did not make it. Overwrite it, skip its picture, or cancel?</source>
        <translation>

它不是本次批处理创建的。覆盖它、跳过它的图片，还是取消？</translation>
    </message>
    <message>
        <source>

This batch did not make them. Overwrite them, skip their pictures, or cancel?</source>
        <translation>

它们不是本次批处理创建的。覆盖它们、跳过它们的图片，还是取消？</translation>
    </message>
    <message>
        <source>Copies Already Exist</source>
        <translation>副本已存在</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>覆盖</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>跳过</translation>
    </message>
</context>
<context>
    <name>NoticeTexts</name>
    <message>
        <source> to %1</source>
        <translation>，保存到 %1</translation>
    </message>
    <message>
        <source> to %1 folders</source>
        <translation>，保存到 %1 个文件夹</translation>
    </message>
    <message>
        <source> and %1 more</source>
        <translation> 等另外 %1 个</translation>
    </message>
    <message>
        <source>1 picture</source>
        <translation>1 张图片</translation>
    </message>
    <message>
        <source>%1 pictures</source>
        <translation>%1 张图片</translation>
    </message>
    <message>
        <source>%1 written</source>
        <translation>已写入 %1</translation>
    </message>
    <message>
        <source>%1 of %2 written</source>
        <translation>%2 张中已写入 %1 张</translation>
    </message>
    <message>
        <source>, %1 skipped</source>
        <translation>，跳过 %1 张</translation>
    </message>
    <message>
        <source>, %1 not written</source>
        <translation>，%1 张未写入</translation>
    </message>
    <message>
        <source>, stopped</source>
        <translation>，已停止</translation>
    </message>
    <message>
        <source> does not exist</source>
        <translation> 不存在</translation>
    </message>
    <message>
        <source> do not exist</source>
        <translation> 不存在</translation>
    </message>
    <message>
        <source>1 file left out: not a picture Lumora reads</source>
        <translation>略过 1 个文件：不是 Lumora 能读取的图像</translation>
    </message>
    <message>
        <source>%1 files left out: not pictures Lumora reads</source>
        <translation>略过 %1 个文件：不是 Lumora 能读取的图像</translation>
    </message>
    <message>
        <source> holds no files</source>
        <translation> 中没有文件</translation>
    </message>
    <message>
        <source> hold no files</source>
        <translation> 中没有文件</translation>
    </message>
    <message>
        <source>Metadata left out of 1 picture</source>
        <translation>1 张图片未保留部分元数据</translation>
    </message>
    <message>
        <source>Metadata left out of %1 pictures</source>
        <translation>%1 张图片未保留部分元数据</translation>
    </message>
    <message>
        <source>Metadata left out:</source>
        <translation>未能保留的元数据：</translation>
    </message>
</context>
<context>
    <name>OptionCaption</name>
    <message>
        <source>150x150 (小缩略图)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>300x300 (大缩略图)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>800x800 (最适合 Web)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1000x1000 (最适合邮件)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自定义大小...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>日期 (June 15, 2008)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>日期 (Jun 15, 2008)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>日期 (6/15/08)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>日期与时间 (Jun 15, 2008 3:06 PM)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>日期与时间 (6/15/08 3:06 PM)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom text...</source>
        <translation>自定义文本...</translation>
    </message>
    <message>
        <source>左上</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中上</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>右上</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>左下</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中下</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>右下</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PictureOpenDialog</name>
    <message>
        <source>全部 (*.png;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.ico;*.emf;*.wmf;*.tiff;*.tif;*.heic;*.heif;*.hif;*.avif;*.webp)|*.png;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.ico;*.emf;*.wmf;*.tiff;*.tif;*.heic;*.heif;*.hif;*.avif;*.webp|Portable Network Graphics (*.png)|*.png|CompuServe GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|TIFF (*.tif)|*.tif|TIFF (*.tiff)|*.tiff|HEIF Image (*.heic;*.heif;*.hif)|*.heic;*.heif;*.hif|AVIF Image (*.avif)|*.avif|WebP Image (*.webp)|*.webp</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Preset</name>
    <message>
        <source>Web</source>
        <translation>Web</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>电子邮件</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
</context>
<context>
    <name>ReplaceConfirmation</name>
    <message>
        <source>Replace the original of 1 picture with its result?

</source>
        <translation>用结果替换 1 张图片的原始文件吗？

</translation>
    </message>
    <message>
        <source>The original goes to the Trash, where the file manager can restore it.</source>
        <translation>原始文件将放入回收站，可以用文件管理器还原。</translation>
    </message>
    <message>
        <source>No backup is kept: the original is lost for good.</source>
        <translation>不保留备份：原始文件将永久丢失。</translation>
    </message>
    <message>
        <source>Replace the originals of %1 pictures with their results?

</source>
        <translation>用结果替换 %1 张图片的原始文件吗？

</translation>
    </message>
    <message>
        <source>The originals go to the Trash, where the file manager can restore them.</source>
        <translation>原始文件将放入回收站，可以用文件管理器还原。</translation>
    </message>
    <message>
        <source>No backup is kept: the originals are lost for good.</source>
        <translation>不保留备份：原始文件将永久丢失。</translation>
    </message>
    <message>
        <source>Replace Original</source>
        <translation>替换原始</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
</context>
<context>
    <name>ShellContextMenu</name>
    <message>
        <source>Open With %1</source>
        <translation>用 %1 打开</translation>
    </message>
    <message>
        <source>Open Containing Folder</source>
        <translation>打开所在文件夹</translation>
    </message>
    <message>
        <source>Open With</source>
        <translation>打开方式</translation>
    </message>
</context>
<context>
    <name>SummaryText</name>
    <message>
        <source>(fit within %1 x %2)</source>
        <translation>(%1 x %2 以内)</translation>
    </message>
    <message>
        <source> corner</source>
        <translation>角</translation>
    </message>
    <message>
        <source>&lt;file name&gt;.jpg</source>
        <translation>&lt;文件名&gt;.jpg</translation>
    </message>
    <message>
        <source>&lt;file name&gt;-lumora.jpg</source>
        <translation>&lt;文件名&gt;-lumora.jpg</translation>
    </message>
    <message>
        <source>in the same folder</source>
        <translation>同一目录下</translation>
    </message>
    <message>
        <source>&lt;filename&gt;.jpg</source>
        <translation>&lt;文件名&gt;.jpg</translation>
    </message>
    <message>
        <source>in a subfolder: </source>
        <translation>子目录: </translation>
    </message>
    <message>
        <source>in the folder: </source>
        <translation>在文件夹: </translation>
    </message>
    <message>
        <source>, quality %1</source>
        <translation>，质量 %1</translation>
    </message>
</context>
<context>
    <name>lumora::TAboutBox</name>
    <message>
        <source>关于</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version 1.0</source>
        <translation>版本 1.0</translation>
    </message>
    <message>
        <source>提高您的照片单击即可： 添加对比度、 使图像锐利和优化它们以便使用在 Web 或电子邮件中。 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version </source>
        <translation>版本 </translation>
    </message>
</context>
<context>
    <name>lumora::TImage32</name>
    <message>
        <source>Click or press Z to see the result at 1:1 and drag to move it; click again or press Esc to fit it. B or Before shows the original at the same place.</source>
        <translation>单击或按 Z 以 1:1 查看结果，拖动可移动；再次单击或按 Esc 恢复适合大小。按 B 或“原图”在同一位置显示原始图像。</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>原图</translation>
    </message>
    <message>
        <source>Show the original at the same place and scale (B)</source>
        <translation>在同一位置以同一比例显示原始图像 (B)</translation>
    </message>
</context>
<context>
    <name>lumora::TOutputOptionsDialog</name>
    <message>
        <source>输出选项</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JPEG 质量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>（1 到 100，默认 95）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>副本放在此文件夹(&amp;F):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>副本放在此文件夹</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出文件夹</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>浏览(&amp;B)...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>浏览文件夹</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不保留拍摄地点(&amp;L)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不保留拍摄地点</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不保留任何元数据(&amp;M)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不保留任何元数据</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>水印高度(&amp;W):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>按图像大小设定水印高度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>水印高度（较短边的百分比）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>较短边的百分比</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>透明区域的背景</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>黑色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>白色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JPEG 质量(&amp;Q):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>隐私:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>透明区域(&amp;T):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选择输出文件夹</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请选择副本的文件夹：完整路径，例如 %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>lumora::TfrmLumora</name>
    <message>
        <source>Stopping</source>
        <translation>正在停止</translation>
    </message>
    <message>
        <source>; nothing was written</source>
        <translation>；未写入任何文件</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>执行</translation>
    </message>
    <message>
        <source>Closing</source>
        <translation>正在关闭</translation>
    </message>
    <message>
        <source>执行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加强颜色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提高对比度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>调整大小</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>添加水印</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(fit within 800 x 800)</source>
        <translation>(800 x 800 以内)</translation>
    </message>
    <message>
        <source>2008年12月15日<byte value="xd"/>
所有权利</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;&lt;file name&gt;-lumora.jpg&apos; <byte value="xd"/>
同一目录下</source>
        <translation>&apos;&lt;文件名&gt;-lumora.jpg&apos; <byte value="xd"/>
同一目录下</translation>
    </message>
    <message>
        <source>按 Ctrl+O 打开图片，
或将图片拖放到这里</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0 至 0 图片</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lumora 使用复杂的 Euristic 算法来优化图像的外观。 结果使颜色更自然和活力，对比度得到了改善。 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>使图像更锐利以及使图像更美观和整洁。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>调整图像大小</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>进行调整</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pixels</source>
        <translation>像素</translation>
    </message>
    <message>
        <source>位置:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自定义水印文本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>创建副本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不同名称:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;文件名&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>放在子目录:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>替换原始</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不保留原始文件的备份（不放入回收站）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep no backup: the replaced originals do not go to the Trash and cannot be restored</source>
        <translation>不保留备份：被替换的原始文件不放入回收站，无法还原</translation>
    </message>
    <message>
        <source>上一张图片</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下一张图片</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开图像...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Lumora</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>退出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选项(&amp;O)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关于...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>宽度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>高度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>前缀</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>后缀</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>原始文件替换更改。 <byte value="xd"/>
这样原始文件将被覆盖，并不能还原。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>原始文件替换更改。 <byte value="xd"/>
原始文件将放入回收站，可以从回收站还原。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(invalid size)</source>
        <translation>(无效大小)</translation>
    </message>
    <message>
        <source>0 of 0 pictures</source>
        <translation>0 至 0 图片</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n pictures</source>
        <translation>
            <numerusform>%1 至 %n 图片</numerusform>
        </translation>
    </message>
    <message>
        <source>This picture could not be read.
</source>
        <translation>无法读取这张图片。
</translation>
    </message>
    <message>
        <source>This picture could not be processed.
</source>
        <translation>无法处理这张图片。
</translation>
    </message>
    <message>
        <source>输出选项(&amp;U)...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>预设(&amp;P)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>将当前选项保存为预设(&amp;S)...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>名称(&amp;N):</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
