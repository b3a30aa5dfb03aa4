/* 開窗: 進項格式代號、銷項格式代號 */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXMC','W80','W','進項格式代號','開窗:進項憑證的格式代號',
'SELECT MC004,MC004C FROM (SELECT ''21'' AS MC004,''進項三聯式、電子計算機統一發票'' AS MC004C UNION ALL SELECT ''22'',''進載有稅額之其他憑證'' UNION ALL SELECT ''23'',''進貨退出或折讓證明單'' UNION ALL SELECT ''24'',''進貨退出或折讓證明單'' UNION ALL SELECT ''25'',''進項三聯式收銀機統一發票'' UNION ALL SELECT ''26'',''彙總登錄之三聯式、電子計算機統一發票'' UNION ALL SELECT ''27'',''彙總登錄之載有稅額之其他憑證'' UNION ALL SELECT ''28'',''海關代徵營業稅繳納證'' UNION ALL SELECT ''29'',''海關退還溢繳營業稅申報單'') F'+CHAR(13)+'/*WHERE*/ WHERE 1=1 ',
'',
'MC004,格式代號,4,字串'+CHAR(13)+'MC004C,說明,30,字串',
'MC004;格式代號;MC004;MC004'+CHAR(13)+'MC004C;說明;MC004C;MC004C',
'',
'MC004,MC004C','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXMC','W81','W','銷項格式代號','開窗:銷項憑證的格式代號',
'SELECT MC004,MC004C FROM (SELECT ''31'' AS MC004,''銷項三聯式、電子計算機統一發票'' AS MC004C UNION ALL SELECT ''32'',''銷項二聯式、收銀機統一發票'' UNION ALL SELECT ''33'',''銷貨退回或折讓證明單'' UNION ALL SELECT ''34'',''銷貨退回或折讓證明單'' UNION ALL SELECT ''35'',''銷項三聯式收銀機統一發票'' UNION ALL SELECT ''36'',''銷項免用發票'') F'+CHAR(13)+'/*WHERE*/ WHERE 1=1 ',
'',
'MC004,格式代號,4,字串'+CHAR(13)+'MC004C,說明,30,字串',
'MC004;格式代號;MC004;MC004'+CHAR(13)+'MC004C;說明;MC004C;MC004C',
'',
'MC004,MC004C','PKG',1)
GO
