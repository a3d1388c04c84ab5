<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>BatchSummary</name>
    <message>
        <source>1 picture</source>
        <translation>1 picture</translation>
    </message>
    <message>
        <source>%1 pictures</source>
        <translation>%1 pictures</translation>
    </message>
    <message>
        <source>%1 written, </source>
        <translation>%1 written, </translation>
    </message>
    <message>
        <source>%1 skipped, </source>
        <translation>%1 skipped, </translation>
    </message>
    <message>
        <source>%1 not written:
</source>
        <translation>%1 not written:
</translation>
    </message>
    <message>
        <source>
… and %1 more (see the details)</source>
        <translation>
… and %1 more (see the details)</translation>
    </message>
    <message>
        <source>

The replaced originals are in the Trash, where the file manager can restore them.</source>
        <translation>

The replaced originals are in the Trash, where the file manager can restore them.</translation>
    </message>
</context>
<context>
    <name>CurrentError</name>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>An unexpected error occurred.</translation>
    </message>
</context>
<context>
    <name>ExistingCopiesQuestion</name>
    <message>
        <source>The copy already exists:</source>
        <translation>The copy already exists:</translation>
    </message>
    <message>
        <source>1 of the %1 copies already exists:</source>
        <translation>1 of the %1 copies already exists:</translation>
    </message>
    <message>
        <source>%1 of the %2 copies already exist:</source>
        <translation>%1 of the %2 copies already exist:</translation>
    </message>
    <message>
        <source>
    … and %1 more (see the details)</source>
        <translation>
    … and %1 more (see the details)</translation>
    </message>
    <message>
        <source>

This batch did not make it. Overwrite it, skip its picture, or cancel?</source>
        <translation>

This batch did not make it. Overwrite it, skip its picture, or cancel?</translation>
    </message>
    <message>
        <source>

This batch did not make them. Overwrite them, skip their pictures, or cancel?</source>
        <translation>

This batch did not make them. Overwrite them, skip their pictures, or cancel?</translation>
    </message>
    <message>
        <source>Copies Already Exist</source>
        <translation>Copies Already Exist</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Skip</translation>
    </message>
</context>
<context>
    <name>NoticeTexts</name>
    <message>
        <source> to %1</source>
        <translation> to %1</translation>
    </message>
    <message>
        <source> to %1 folders</source>
        <translation> to %1 folders</translation>
    </message>
    <message>
        <source> and %1 more</source>
        <translation> and %1 more</translation>
    </message>
    <message>
        <source>1 picture</source>
        <translation>1 picture</translation>
    </message>
    <message>
        <source>%1 pictures</source>
        <translation>%1 pictures</translation>
    </message>
    <message>
        <source>%1 written</source>
        <translation>%1 written</translation>
    </message>
    <message>
        <source>%1 of %2 written</source>
        <translation>%1 of %2 written</translation>
    </message>
    <message>
        <source>, %1 skipped</source>
        <translation>, %1 skipped</translation>
    </message>
    <message>
        <source>, %1 not written</source>
        <translation>, %1 not written</translation>
    </message>
    <message>
        <source>, stopped</source>
        <translation>, stopped</translation>
    </message>
    <message>
        <source> does not exist</source>
        <translation> does not exist</translation>
    </message>
    <message>
        <source> do not exist</source>
        <translation> do not exist</translation>
    </message>
    <message>
        <source>1 file left out: not a picture Lumora reads</source>
        <translation>1 file left out: not a picture Lumora reads</translation>
    </message>
    <message>
        <source>%1 files left out: not pictures Lumora reads</source>
        <translation>%1 files left out: not pictures Lumora reads</translation>
    </message>
    <message>
        <source> holds no files</source>
        <translation> holds no files</translation>
    </message>
    <message>
        <source> hold no files</source>
        <translation> hold no files</translation>
    </message>
    <message>
        <source>Metadata left out of 1 picture</source>
        <translation>Metadata left out of 1 picture</translation>
    </message>
    <message>
        <source>Metadata left out of %1 pictures</source>
        <translation>Metadata left out of %1 pictures</translation>
    </message>
    <message>
        <source>Metadata left out:</source>
        <translation>Metadata left out:</translation>
    </message>
</context>
<context>
    <name>OptionCaption</name>
    <message>
        <source>150x150 (小缩略图)</source>
        <translation>150x150 (small thumbnail)</translation>
    </message>
    <message>
        <source>300x300 (大缩略图)</source>
        <translation>300x300 (large thumbnail)</translation>
    </message>
    <message>
        <source>800x800 (最适合 Web)</source>
        <translation>800x800 (best for the Web)</translation>
    </message>
    <message>
        <source>1000x1000 (最适合邮件)</source>
        <translation>1000x1000 (best for e-mail)</translation>
    </message>
    <message>
        <source>自定义大小...</source>
        <translation>Custom size...</translation>
    </message>
    <message>
        <source>日期 (June 15, 2008)</source>
        <translation>Date (June 15, 2008)</translation>
    </message>
    <message>
        <source>日期 (Jun 15, 2008)</source>
        <translation>Date (Jun 15, 2008)</translation>
    </message>
    <message>
        <source>日期 (6/15/08)</source>
        <translation>Date (6/15/08)</translation>
    </message>
    <message>
        <source>日期与时间 (Jun 15, 2008 3:06 PM)</source>
        <translation>Date and time (Jun 15, 2008 3:06 PM)</translation>
    </message>
    <message>
        <source>日期与时间 (6/15/08 3:06 PM)</source>
        <translation>Date and time (6/15/08 3:06 PM)</translation>
    </message>
    <message>
        <source>Custom text...</source>
        <translation>Custom text...</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>中上</source>
        <translation>Top center</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>中下</source>
        <translation>Bottom center</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Bottom right</translation>
    </message>
</context>
<context>
    <name>PictureOpenDialog</name>
    <message>
        <source>全部 (*.png;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.ico;*.emf;*.wmf;*.tiff;*.tif;*.heic;*.heif;*.hif;*.avif;*.webp)|*.png;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.ico;*.emf;*.wmf;*.tiff;*.tif;*.heic;*.heif;*.hif;*.avif;*.webp|Portable Network Graphics (*.png)|*.png|CompuServe GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|TIFF (*.tif)|*.tif|TIFF (*.tiff)|*.tiff|HEIF Image (*.heic;*.heif;*.hif)|*.heic;*.heif;*.hif|AVIF Image (*.avif)|*.avif|WebP Image (*.webp)|*.webp</source>
        <translation>All pictures (*.png;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.ico;*.emf;*.wmf;*.tiff;*.tif;*.heic;*.heif;*.hif;*.avif;*.webp)|*.png;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.ico;*.emf;*.wmf;*.tiff;*.tif;*.heic;*.heif;*.hif;*.avif;*.webp|Portable Network Graphics (*.png)|*.png|CompuServe GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|TIFF (*.tif)|*.tif|TIFF (*.tiff)|*.tiff|HEIF Image (*.heic;*.heif;*.hif)|*.heic;*.heif;*.hif|AVIF Image (*.avif)|*.avif|WebP Image (*.webp)|*.webp</translation>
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
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
</context>
<context>
    <name>ReplaceConfirmation</name>
    <message>
        <source>Replace the original of 1 picture with its result?

</source>
        <translation>Replace the original of 1 picture with its result?

</translation>
    </message>
    <message>
        <source>The original goes to the Trash, where the file manager can restore it.</source>
        <translation>The original goes to the Trash, where the file manager can restore it.</translation>
    </message>
    <message>
        <source>No backup is kept: the original is lost for good.</source>
        <translation>No backup is kept: the original is lost for good.</translation>
    </message>
    <message>
        <source>Replace the originals of %1 pictures with their results?

</source>
        <translation>Replace the originals of %1 pictures with their results?

</translation>
    </message>
    <message>
        <source>The originals go to the Trash, where the file manager can restore them.</source>
        <translation>The originals go to the Trash, where the file manager can restore them.</translation>
    </message>
    <message>
        <source>No backup is kept: the originals are lost for good.</source>
        <translation>No backup is kept: the originals are lost for good.</translation>
    </message>
    <message>
        <source>Replace Original</source>
        <translation>Replace Original</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
</context>
<context>
    <name>ShellContextMenu</name>
    <message>
        <source>Open With %1</source>
        <translation>Open With %1</translation>
    </message>
    <message>
        <source>Open Containing Folder</source>
        <translation>Open Containing Folder</translation>
    </message>
    <message>
        <source>Open With</source>
        <translation>Open With</translation>
    </message>
</context>
<context>
    <name>SummaryText</name>
    <message>
        <source>(fit within %1 x %2)</source>
        <translation>(fit within %1 x %2)</translation>
    </message>
    <message>
        <source> corner</source>
        <translation> corner</translation>
    </message>
    <message>
        <source>&lt;file name&gt;.jpg</source>
        <translation>&lt;file name&gt;.jpg</translation>
    </message>
    <message>
        <source>&lt;file name&gt;-lumora.jpg</source>
        <translation>&lt;file name&gt;-lumora.jpg</translation>
    </message>
    <message>
        <source>in the same folder</source>
        <translation>in the same folder</translation>
    </message>
    <message>
        <source>&lt;filename&gt;.jpg</source>
        <translation>&lt;filename&gt;.jpg</translation>
    </message>
    <message>
        <source>in a subfolder: </source>
        <translation>in a subfolder: </translation>
    </message>
    <message>
        <source>in the folder: </source>
        <translation>in the folder: </translation>
    </message>
    <message>
        <source>, quality %1</source>
        <translation>, quality %1</translation>
    </message>
</context>
<context>
    <name>lumora::TAboutBox</name>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Version 1.0</source>
        <translation>Version 1.0</translation>
    </message>
    <message>
        <source>提高您的照片单击即可： 添加对比度、 使图像锐利和优化它们以便使用在 Web 或电子邮件中。 </source>
        <translation>Improve your photos with one click: add contrast, sharpen them and make them ready for the Web or e-mail.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Version </source>
        <translation>Version </translation>
    </message>
</context>
<context>
    <name>lumora::TImage32</name>
    <message>
        <source>Click or press Z to see the result at 1:1 and drag to move it; click again or press Esc to fit it. B or Before shows the original at the same place.</source>
        <translation>Click or press Z to see the result at 1:1 and drag to move it; click again or press Esc to fit it. B or Before shows the original at the same place.</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>Show the original at the same place and scale (B)</source>
        <translation>Show the original at the same place and scale (B)</translation>
    </message>
</context>
<context>
    <name>lumora::TOutputOptionsDialog</name>
    <message>
        <source>输出选项</source>
        <translation>Output Options</translation>
    </message>
    <message>
        <source>JPEG 质量</source>
        <translation>JPEG quality</translation>
    </message>
    <message>
        <source>（1 到 100，默认 95）</source>
        <translation>(1 to 100, default 95)</translation>
    </message>
    <message>
        <source>副本放在此文件夹(&amp;F):</source>
        <translation>Put copies in this &amp;folder:</translation>
    </message>
    <message>
        <source>副本放在此文件夹</source>
        <translation>Put copies in this folder</translation>
    </message>
    <message>
        <source>输出文件夹</source>
        <translation>Output folder</translation>
    </message>
    <message>
        <source>浏览(&amp;B)...</source>
        <translation>&amp;Browse...</translation>
    </message>
    <message>
        <source>浏览文件夹</source>
        <translation>Browse for a folder</translation>
    </message>
    <message>
        <source>不保留拍摄地点(&amp;L)</source>
        <translation>&amp;Leave out where it was taken</translation>
    </message>
    <message>
        <source>不保留拍摄地点</source>
        <translation>Leave out where it was taken</translation>
    </message>
    <message>
        <source>不保留任何元数据(&amp;M)</source>
        <translation>Leave out all &amp;metadata</translation>
    </message>
    <message>
        <source>不保留任何元数据</source>
        <translation>Leave out all metadata</translation>
    </message>
    <message>
        <source>水印高度(&amp;W):</source>
        <translation>&amp;Watermark height:</translation>
    </message>
    <message>
        <source>按图像大小设定水印高度</source>
        <translation>Watermark height relative to the picture</translation>
    </message>
    <message>
        <source>水印高度（较短边的百分比）</source>
        <translation>Watermark height (percent of the shorter side)</translation>
    </message>
    <message>
        <source>较短边的百分比</source>
        <translation>of the shorter side</translation>
    </message>
    <message>
        <source>透明区域的背景</source>
        <translation>Background of transparent areas</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>白色</source>
        <translation>White</translation>
    </message>
    <message>
        <source>JPEG 质量(&amp;Q):</source>
        <translation>JPEG &amp;quality:</translation>
    </message>
    <message>
        <source>隐私:</source>
        <translation>Privacy:</translation>
    </message>
    <message>
        <source>透明区域(&amp;T):</source>
        <translation>&amp;Transparent areas:</translation>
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
        <source>选择输出文件夹</source>
        <translation>Choose the output folder</translation>
    </message>
    <message>
        <source>请选择副本的文件夹：完整路径，例如 %1</source>
        <translation>Choose the folder for the copies: a full path, such as %1</translation>
    </message>
</context>
<context>
    <name>lumora::TfrmLumora</name>
    <message>
        <source>Stopping</source>
        <translation>Stopping</translation>
    </message>
    <message>
        <source>; nothing was written</source>
        <translation>; nothing was written</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>Closing</source>
        <translation>Closing</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>加强颜色</source>
        <translation>Enhance colors</translation>
    </message>
    <message>
        <source>提高对比度</source>
        <translation>Sharpen</translation>
    </message>
    <message>
        <source>调整大小</source>
        <translation>Resize</translation>
    </message>
    <message>
        <source>添加水印</source>
        <translation>Add watermark</translation>
    </message>
    <message>
        <source>(fit within 800 x 800)</source>
        <translation>(fit within 800 x 800)</translation>
    </message>
    <message>
        <source>2008年12月15日<byte value="xd"/>
所有权利</source>
        <translation>Dec 15, 2008<byte value="xd"/>
All rights reserved</translation>
    </message>
    <message>
        <source>&apos;&lt;file name&gt;-lumora.jpg&apos; <byte value="xd"/>
同一目录下</source>
        <translation>&apos;&lt;file name&gt;-lumora.jpg&apos; <byte value="xd"/>
in the same folder</translation>
    </message>
    <message>
        <source>按 Ctrl+O 打开图片，
或将图片拖放到这里</source>
        <translation>Press Ctrl+O to open pictures,
or drop pictures here</translation>
    </message>
    <message>
        <source>0 至 0 图片</source>
        <translation>0 of 0 pictures</translation>
    </message>
    <message>
        <source>Lumora 使用复杂的 Euristic 算法来优化图像的外观。 结果使颜色更自然和活力，对比度得到了改善。 </source>
        <translation>Lumora improves the look of each picture with a refined heuristic: colors become more natural and vivid, and contrast improves.</translation>
    </message>
    <message>
        <source>使图像更锐利以及使图像更美观和整洁。</source>
        <translation>Makes pictures sharper, crisper and cleaner.</translation>
    </message>
    <message>
        <source>调整图像大小</source>
        <translation>Resize pictures</translation>
    </message>
    <message>
        <source>进行调整</source>
        <translation>Fit to</translation>
    </message>
    <message>
        <source>pixels</source>
        <translation>pixels</translation>
    </message>
    <message>
        <source>位置:</source>
        <translation>Position:</translation>
    </message>
    <message>
        <source>自定义水印文本</source>
        <translation>Custom watermark text</translation>
    </message>
    <message>
        <source>创建副本</source>
        <translation>Create copy</translation>
    </message>
    <message>
        <source>不同名称:</source>
        <translation>New name:</translation>
    </message>
    <message>
        <source>&lt;文件名&gt;</source>
        <translation>&lt;name&gt;</translation>
    </message>
    <message>
        <source>放在子目录:</source>
        <translation>Put in subfolder:</translation>
    </message>
    <message>
        <source>替换原始</source>
        <translation>Replace original</translation>
    </message>
    <message>
        <source>不保留原始文件的备份（不放入回收站）</source>
        <translation>Keep no backup of the originals (no Trash)</translation>
    </message>
    <message>
        <source>Keep no backup: the replaced originals do not go to the Trash and cannot be restored</source>
        <translation>Keep no backup: the replaced originals do not go to the Trash and cannot be restored</translation>
    </message>
    <message>
        <source>上一张图片</source>
        <translation>Previous picture</translation>
    </message>
    <message>
        <source>下一张图片</source>
        <translation>Next picture</translation>
    </message>
    <message>
        <source>打开图像...</source>
        <translation>Open pictures...</translation>
    </message>
    <message>
        <source>&amp;Lumora</source>
        <translation>&amp;Lumora</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>选项(&amp;O)</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>关于...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>前缀</source>
        <translation>Prefix</translation>
    </message>
    <message>
        <source>后缀</source>
        <translation>Suffix</translation>
    </message>
    <message>
        <source>原始文件替换更改。 <byte value="xd"/>
这样原始文件将被覆盖，并不能还原。</source>
        <translation>The originals are replaced by the results. <byte value="xd"/>
They are overwritten and cannot be restored.</translation>
    </message>
    <message>
        <source>原始文件替换更改。 <byte value="xd"/>
原始文件将放入回收站，可以从回收站还原。</source>
        <translation>The originals are replaced by the results. <byte value="xd"/>
They go to the Trash and can be restored from there.</translation>
    </message>
    <message>
        <source>(invalid size)</source>
        <translation>(invalid size)</translation>
    </message>
    <message>
        <source>0 of 0 pictures</source>
        <translation>0 of 0 pictures</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n pictures</source>
        <translation>
            <numerusform>%1 of %n picture</numerusform>
            <numerusform>%1 of %n pictures</numerusform>
        </translation>
    </message>
    <message>
        <source>This picture could not be read.
</source>
        <translation>This picture could not be read.
</translation>
    </message>
    <message>
        <source>This picture could not be processed.
</source>
        <translation>This picture could not be processed.
</translation>
    </message>
    <message>
        <source>输出选项(&amp;U)...</source>
        <translation>O&amp;utput Options...</translation>
    </message>
    <message>
        <source>预设(&amp;P)</source>
        <translation>&amp;Presets</translation>
    </message>
    <message>
        <source>将当前选项保存为预设(&amp;S)...</source>
        <translation>&amp;Save Current Options as Preset...</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>Save Preset</translation>
    </message>
    <message>
        <source>名称(&amp;N):</source>
        <translation>&amp;Name:</translation>
    </message>
</context>
</TS>
