/* 系統訊息記錄 */
CREATE TABLE [dbo].[SYSMSG] (
	[MSGTIME] [datetime] NOT NULL,
	[PROGID] [varchar](20) NULL,
	[COMPANYID] [varchar](10) NULL,
	[USERID] [varchar](10) NULL,
	[COMPUTER] [varchar](15) NULL,
	[MESSAGE] [text] NULL,
	[KA001] [varchar](8) NULL,
	[KA002] [varchar](4) NULL,
	[KA006] [int] NULL,
	[KA009] [datetime] NULL,
	[KA010] [datetime] NULL,
	[KA012] [int] NULL,
	[KA013] [int] NULL,
	[KA017] [int] NULL,
	[KA018] [int] NULL,
	[PARAM1] [varchar](4000) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_SYSMSG] PRIMARY KEY CLUSTERED ([MSGTIME]) ON [PRIMARY]
) ON [PRIMARY]
GO
