/* 開窗: 銷貨單別、發票號碼、訊息批次號、折讓單發票號碼 */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMQ','W02','W','單據性質(依性質)','開窗:某性質的單別,參數:性質',
'SELECT MQ001,MQ002,MQ003 FROM CMSMQ'+CHAR(13)+'/*WHERE*/ WHERE MQ003=:MQ003 ',
'',
'MQ001,單別,6,字串'+CHAR(13)+'MQ002,單據名稱,20,字串'+CHAR(13)+'MQ003,性質,4,字串',
'',
'MQ001;單別;MQ001;MQ001'+CHAR(13)+'MQ002;單據名稱;MQ002;MQ002',
'MQ001,MQ002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('COPTG','W84','W','銷貨單發票號碼','開窗:銷貨單的發票號碼',
'SELECT DISTINCT TG014,TG021,TG038,TG015,TG007 FROM COPTG'+CHAR(13)+'/*WHERE*/ WHERE TG014<>'''' AND TG023=''Y'' ',
'',
'TG014,發票號碼,10,字串'+CHAR(13)+'TG021,發票日期,8,字串'+CHAR(13)+'TG038,申報年月,6,字串'+CHAR(13)+'TG015,統一編號,10,字串'+CHAR(13)+'TG007,客戶全名,30,字串',
'',
'TG014;發票號碼;TG014;TG014'+CHAR(13)+'TG021;發票日期;TG021;TG021'+CHAR(13)+'TG015;統一編號;TG015;TG015',
'TG014','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXWC','W02','W','訊息批次號','開窗:傳送訊息的批次號',
'SELECT DISTINCT WC067,WC002 FROM TAXWC'+CHAR(13)+'/*WHERE*/ WHERE WC090=''1'' AND WC067<>'''' ',
'',
'WC067,批次號,30,字串'+CHAR(13)+'WC002,訊息類別,5,字串',
'',
'WC067;批次號;WC067 DESC;WC067'+CHAR(13)+'WC002;訊息類別;WC002;WC002',
'WC067','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXMC','W82','W','電子發票折讓單發票號碼','開窗:某格式代號的電子發票折讓單,參數:格式代號',
'SELECT DISTINCT MC010,MC211,MC007,MC002,MC008 FROM TAXMC'+CHAR(13)+'/*WHERE*/ WHERE MC004=:MC004 AND (MC201=''7'' OR MC201=''8'') AND MC010<>'''' ',
'',
'MC010,發票號碼,10,字串'+CHAR(13)+'MC211,折讓證明單號碼,20,字串'+CHAR(13)+'MC007,開立日期,8,字串'+CHAR(13)+'MC002,申報年月,6,字串'+CHAR(13)+'MC008,買方統編,8,字串',
'',
'MC010;發票號碼;MC010;MC010'+CHAR(13)+'MC211;折讓證明單號碼;MC211;MC211'+CHAR(13)+'MC007;開立日期;MC007;MC007',
'MC010','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXMC','W83','W','電子發票折讓單發票號碼(B2C)','開窗:某格式代號的無買方統編電子發票折讓單,參數:格式代號',
'SELECT DISTINCT MC010,MC211,MC007,MC002 FROM TAXMC'+CHAR(13)+'/*WHERE*/ WHERE MC004=:MC004 AND (MC201=''7'' OR MC201=''8'') AND MC008='''' AND MC010<>'''' ',
'',
'MC010,發票號碼,10,字串'+CHAR(13)+'MC211,折讓證明單號碼,20,字串'+CHAR(13)+'MC007,開立日期,8,字串'+CHAR(13)+'MC002,申報年月,6,字串',
'',
'MC010;發票號碼;MC010;MC010'+CHAR(13)+'MC211;折讓證明單號碼;MC211;MC211'+CHAR(13)+'MC007;開立日期;MC007;MC007',
'MC010','PKG',1)
GO
