/* 登入者 */
CREATE TABLE [dbo].[SYSUser] (
	[UserID] [char](10) NOT NULL,
	[UserName] [char](10) NULL,
	[Password] [char](36) NULL,
	[PS] [varchar](255) NULL,
	[EMAIL] [varchar](200) NULL,
	[CUSTOMER] [varchar](10) NULL,
	[VENDOR] [varchar](10) NULL,
	[WA008] [datetime] NULL,
	[WA009] [varchar](6) NULL,
	[WA010] [varchar](10) NULL,
	[WA011] [varchar](10) NULL,
	[WA012] [varchar](8) NULL,
	[WA013] [varchar](10) NULL,
	[WA014] [varchar](8) NULL,
	[WA015] [varchar](8) NULL,
	[WA016] [varchar](10) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_SYSUser] PRIMARY KEY CLUSTERED ([UserID]) ON [PRIMARY]
) ON [PRIMARY]
GO
