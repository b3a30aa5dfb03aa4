/* 系統參數 */
CREATE TABLE [dbo].[CMSKB] (
	[KB001] [varchar](30) NOT NULL,
	[KB002] [varchar](1000) NULL,
	[KB003] [varchar](1) NULL,
	[KB004] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_CMSKB] PRIMARY KEY CLUSTERED ([KB001]) ON [PRIMARY]
) ON [PRIMARY]
GO
