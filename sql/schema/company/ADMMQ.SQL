/* 簽核單別設定 */
CREATE TABLE [dbo].[ADMMQ] (
	[MQ001] [varchar](20) NOT NULL,
	[MQ002] [varchar](4) NOT NULL,
	[MQ003] [varchar](1) NULL,
	[MQ004] [varchar](20) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_ADMMQ] PRIMARY KEY CLUSTERED ([MQ001], [MQ002]) ON [PRIMARY]
) ON [PRIMARY]
GO
